/*
 * Connects phones' WebSocket messages to the game. Network-thread callbacks check the pairing,
 * rate-limit each connection and parse the JSON. Searches and pings are answered at once; queue
 * changes go into a bounded mailbox. The game thread calls Pump each frame, which applies a few
 * requests to the TSongQueue, hands a changed queue's JSON to a background save and publishes the
 * queue to connected phones. The snapshot, the published view, the connection table (with
 * FSinging) and the mailbox each have their own mutex; the game thread only try-locks the last
 * three, so a frame never waits on a phone.
 */
#include "net/companion/companion_service.h"

#include "core/log.h"
#include "core/text.h"
#include "net/companion/audio_frame.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <set>
#include <system_error>

namespace vx::companion {

using nlohmann::json;

namespace {
// Used when a search carries no "limit".
constexpr int32_t kDefaultLimit = 40;
// A longer "q" is refused with bad_query before any search runs.
constexpr size_t kMaxQueryBytes = 256;

// Names from a damaged song index may not be valid UTF-8: they are sent with
// U+FFFD in place of the broken bytes rather than throwing.
std::string Text(const json& message) {
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

// "cover" is true when the song has a cover file or a cached entry.
json SongJson(const TLibrarySong& song) {
  return {{"id", song.Id},       {"artist", song.Artist},
          {"title", song.Title}, {"language", song.Language},
          {"duet", song.Duet},   {"cover", !song.CoverFile.empty() || song.Cached.has_value()}};
}

// Gives null, not an error, when there is no snapshot yet or the song file is not in it, so a
// queue entry whose song left the index still lists.
json EntrySong(const TLibrarySnapshot* snapshot, const std::string& songFile) {
  const TLibrarySong* song = snapshot ? snapshot->BySongFile(songFile) : nullptr;
  return song ? SongJson(*song) : json(nullptr);
}

// A seq, when given, is copied into the error so it pairs with the search that caused it.
std::string ErrorText(const std::string& what, const std::string& reason,
                      const json* seq = nullptr) {
  json error = {{"type", "error"}, {"what", what}, {"reason", reason}};
  if (seq)
    error["seq"] = *seq;
  return Text(error);
}

// A whole number within [low, high], or nothing.
std::optional<int64_t> WholeNumber(const json& value, int64_t low, int64_t high) {
  // Floats are refused even when whole: 2.0 fails here.
  if (!value.is_number_integer())
    return std::nullopt;
  // get<int64_t> would wrap such a value to a negative number, for example 2^64-1 to -1, which
  // could then pass a range check.
  if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX))
    return std::nullopt;
  const int64_t number = value.get<int64_t>();
  if (number < low || number > high)
    return std::nullopt;
  return number;
}

// The field `name` of `message`, or `fallback` when it is absent.
const json* Field(const json& message, const char* name) {
  // Null means absent; a present JSON null gives a pointer, which the callers' type checks then
  // refuse.
  auto found = message.find(name);
  return found == message.end() ? nullptr : &*found;
}
} // namespace

// An empty game clock falls back to the service clock, which pong replies then report.
TCompanionService::TCompanionService(TCompanionColors colors, TCompanionOutlet* outlet,
                                     TClock clock, TClock gameClock)
    : FColors(std::move(colors)), FOutlet(outlet), FClock(clock),
      FGameClock(gameClock ? std::move(gameClock) : clock), FPairing(clock) {}

// Any queue state not yet on disk is written before the service goes.
TCompanionService::~TCompanionService() { Flush(); }

TPairResult TCompanionService::Pair(const TPairRequest& request) { return FPairing.Pair(request); }

std::optional<TPhoneId> TCompanionService::Session(std::string_view token) {
  return FPairing.Session(token);
}

// Callers holding the previous snapshot keep it alive through their own shared_ptr, so a search
// under way is not disturbed.
void TCompanionService::SetSnapshot(std::shared_ptr<const TLibrarySnapshot> snapshot) {
  std::lock_guard lock(FSnapshotMutex);
  FSnapshot = std::move(snapshot);
}

std::shared_ptr<const TLibrarySnapshot> TCompanionService::Snapshot() const {
  std::lock_guard lock(FSnapshotMutex);
  return FSnapshot;
}

// Nothing for an unknown id or before any snapshot is set.
std::optional<std::string> TCompanionService::CoverJpeg(int32_t songId) {
  auto snapshot = Snapshot();
  const TLibrarySong* song = snapshot ? snapshot->Song(songId) : nullptr;
  if (!song)
    return std::nullopt;
  return FThumbnails.Jpeg(*snapshot, *song);
}

namespace {
// "mine" depends on the receiving phone, so each phone needs its own copy of this message.
std::string BuildQueueMessage(const std::vector<TQueueEntry>& entries,
                              const std::optional<TQueueEntry>& now,
                              const TLibrarySnapshot* snapshot, TPhoneId phone) {
  json list = json::array();
  for (const TQueueEntry& e : entries)
    list.push_back({{"entry", e.Entry},
                    {"song", EntrySong(snapshot, e.SongFile)},
                    {"singer", e.Singer},
                    {"mine", e.Phone == phone}});
  json playing = nullptr;
  if (now)
    playing = {{"song", EntrySong(snapshot, now->SongFile)}, {"singer", now->Singer}};
  return Text(json{{"type", "queue"}, {"now", playing}, {"entries", list}});
}
} // namespace

// The snapshot is taken, and its lock released, before the view lock, so the two locks never nest.
std::string TCompanionService::QueueMessage(TPhoneId phone) const {
  auto snapshot = Snapshot();
  std::lock_guard lock(FViewMutex);
  return BuildQueueMessage(FView.Entries, FView.Now, snapshot.get(), phone);
}

// Returns false when the pairing is gone. insert_or_assign gives the connection a fresh rate
// budget even if its id was seen before. The welcome goes first, then the queue as last published.
bool TCompanionService::OnOpen(TPhoneId phone, int64_t connection, TReplies& replies) {
  const std::optional<std::string> name = FPairing.Name(phone);
  if (!name) // revoked while its socket was opening
    return false;
  {
    std::lock_guard lock(FConnectionsMutex);
    FConnections.insert_or_assign(connection,
                                  TConnection{phone, {kMessagesPerSecond, kMessageBurst, FClock}});
  }
  json welcome = {
      {"type", "welcome"},
      {"phone", phone},
      {"name", *name},
      {"colors", {{"dark", FColors.Dark}, {"light", FColors.Light}, {"text", FColors.Text}}}};
  replies.Texts.push_back(Text(welcome));
  replies.Texts.push_back(QueueMessage(phone));
  return true;
}

// Only a microphone streaming on this connection stops; one a newer connection started keeps
// running.
void TCompanionService::OnClose(TPhoneId phone, int64_t connection) {
  {
    std::lock_guard lock(FConnectionsMutex);
    FConnections.erase(connection);
  }
  // A phone that comes back asks to sing again and gets its device back.
  StopMicrophone(phone, connection);
}

// Returns false only for a bad clock message, which OnText then counts as malformed. An
// unavailable microphone is answered but not counted.
bool TCompanionService::AnswerMicrophone(TPhoneId phone, int64_t connection,
                                         const std::string& kind, const json& message,
                                         TReplies& replies) {
  if (kind == "clock") {
    const json* sent = Field(message, "sent");
    const json* game = Field(message, "game");
    const json* back = Field(message, "back");
    const bool numbers =
        sent && game && back && sent->is_number() && game->is_number() && back->is_number();
    // The number checks come first because get<double> throws on a non-number. Without microphones
    // a well-formed clock message is simply accepted.
    if (!numbers ||
        (FMicrophones && !FMicrophones->Ping(phone, sent->get<double>(), game->get<double>(),
                                             back->get<double>()))) {
      replies.Texts.push_back(ErrorText(kind, "bad_time"));
      return false;
    }
    return true;
  }
  if (!FMicrophones) {
    replies.Texts.push_back(ErrorText(kind, "unavailable"));
    return true;
  }
  if (kind == "mic.stop") {
    StopMicrophone(phone, std::nullopt);
    replies.Texts.push_back(Text(json{{"type", "mic"}, {"on", false}}));
    return true;
  }
  // What remains here is mic.start. It fails as "full" when Start refuses or the phone's name has
  // gone.
  const std::optional<std::string> name = FPairing.Name(phone);
  const bool on = name && FMicrophones->Start(phone, *name);
  if (on) {
    std::lock_guard lock(FConnectionsMutex);
    // FSinging is guarded by the connections mutex and records which connection owns the stream.
    FSinging[phone] = connection;
  }
  json answer = {{"type", "mic"}, {"on", on}};
  if (!on)
    answer["reason"] = "full";
  replies.Texts.push_back(Text(answer));
  return true;
}

// Stops a phone's microphone: any connection's (`connection` empty), or only
// when it streams on `connection` (a newer connection of the phone may have
// started it again).
void TCompanionService::StopMicrophone(TPhoneId phone, std::optional<int64_t> connection) {
  if (!FMicrophones)
    return;
  {
    std::lock_guard lock(FConnectionsMutex);
    auto singing = FSinging.find(phone);
    // Example: the phone streams on connection 7; OnClose(phone, 5) from an older socket returns
    // here and the stream goes on.
    if (singing == FSinging.end() || (connection && singing->second != *connection))
      return;
    FSinging.erase(singing);
  }
  // Called after the lock is released.
  FMicrophones->Stop(phone);
}

// False makes the server drop the connection as Binary: no microphones, a phone no longer paired,
// or a frame that fails to parse or that the microphones refuse.
bool TCompanionService::OnBinary(TPhoneId phone, int64_t, std::string_view bytes) {
  if (!FMicrophones || !FPairing.Name(phone))
    return false;
  std::optional<TPhoneFrame> frame = ParseAudioFrame(bytes);
  if (!frame || !FMicrophones->Frame(phone, std::move(*frame))) {
    Log().Info("TCompanionService phone " + std::to_string(phone) +
               " sends malformed audio: dropped");
    return false;
  }
  return true;
}

// False closes the socket. The rate budget is taken before any parsing, so a flood costs little.
bool TCompanionService::OnText(TPhoneId phone, int64_t connection, std::string_view text,
                               TReplies& replies) {
  if (!FPairing.Name(phone)) // revoked while its socket was still closing
    return false;
  {
    std::lock_guard lock(FConnectionsMutex);
    // try_emplace keeps an existing entry and its budget, and creates one if OnOpen left none.
    auto [found, added] = FConnections.try_emplace(
        connection, TConnection{phone, {kMessagesPerSecond, kMessageBurst, FClock}});
    if (!found->second.Limit.Take()) {
      Log().Info("TCompanionService phone " + std::to_string(phone) +
                 " sends too many messages: dropped");
      return false;
    }
  }
  // Answer has already queued an error reply when it returns false.
  if (Answer(phone, connection, std::string(text), replies))
    return true;
  std::lock_guard lock(FConnectionsMutex);
  auto found = FConnections.find(connection);
  // The entry may have been erased by OnClose between the two locks; then nothing is counted. The
  // count is never reset for a connection.
  if (found != FConnections.end() && ++found->second.Malformed >= kMaxMalformed) {
    Log().Info("TCompanionService phone " + std::to_string(phone) +
               " sends malformed messages: dropped");
    return false;
  }
  return true;
}

bool TCompanionService::Answer(TPhoneId phone, int64_t connection, const std::string& text,
                               TReplies& replies) {
  // With exceptions off, bad JSON gives a discarded value instead of throwing.
  const json message = json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    replies.Texts.push_back(ErrorText("message", "not_json_object"));
    return false;
  }
  const json* type = Field(message, "type");
  const std::string kind = type && type->is_string() ? type->get<std::string>() : std::string();
  auto refuse = [&](const std::string& reason, const json* seq = nullptr) {
    replies.Texts.push_back(ErrorText(kind.empty() ? "message" : kind, reason, seq));
    return false;
  };

  // A seq that is not an integer is refused without being echoed. Otherwise it is copied into
  // results and errors. Example: "offset": -1 gives bad_offset and "limit": 2.5 gives bad_limit;
  // when they are absent, offset is 0 and the limit is kDefaultLimit.
  if (kind == "search") {
    const json* seq = Field(message, "seq");
    if (seq && !WholeNumber(*seq, INT64_MIN, INT64_MAX))
      return refuse("bad_seq");
    const json* q = Field(message, "q");
    const json* offset = Field(message, "offset");
    const json* limit = Field(message, "limit");
    if (q && (!q->is_string() || q->get_ref<const std::string&>().size() > kMaxQueryBytes))
      return refuse("bad_query", seq);
    std::optional<int64_t> from = offset ? WholeNumber(*offset, 0, kMaxOffset) : int64_t(0);
    std::optional<int64_t> count =
        limit ? WholeNumber(*limit, 0, kMaxLimit) : int64_t(kDefaultLimit);
    if (!from)
      return refuse("bad_offset", seq);
    if (!count)
      return refuse("bad_limit", seq);
    auto snapshot = Snapshot();
    json songs = json::array();
    int32_t total = 0;
    // Before any snapshot the reply is still a success, with total 0 and no songs.
    if (snapshot) {
      TSearchPage page = snapshot->Search(q ? q->get_ref<const std::string&>() : std::string(),
                                          int32_t(*from), int32_t(*count));
      total = page.Total;
      for (const TLibrarySong* song : page.Songs)
        songs.push_back(SongJson(*song));
    }
    json results = {{"type", "results"}, {"total", total}, {"offset", *from}, {"songs", songs}};
    if (seq)
      results["seq"] = *seq;
    replies.Texts.push_back(Text(results));
    return true;
  }
  // Echoes the phone's t beside the game clock's reading.
  if (kind == "ping") {
    const json* t = Field(message, "t");
    if (!t || !t->is_number())
      return refuse("bad_time");
    replies.Texts.push_back(Text(json{{"type", "pong"}, {"t", *t}, {"game", FGameClock()}}));
    return true;
  }
  if (kind == "mic.start" || kind == "mic.stop" || kind == "clock")
    return AnswerMicrophone(phone, connection, kind, message, replies);
  // A valid request only queues; a failed add is reported later by Apply on the game thread.
  // "busy" is not counted as malformed, and a phone revoked meanwhile gets no reply.
  if (kind == "queue.add") {
    const json* song = Field(message, "song");
    const json* singer = Field(message, "singer");
    std::optional<int64_t> id = song ? WholeNumber(*song, 0, INT32_MAX) : std::nullopt;
    if (!id)
      return refuse(queue_error::kBadSong);
    if (!singer || !singer->is_string())
      return refuse(queue_error::kBadSinger);
    if (Post({TRequest::TKind::Add, phone, int32_t(*id), singer->get<std::string>(), 0}) ==
        TPosted::Busy)
      replies.Texts.push_back(ErrorText(kind, "busy"));
    return true;
  }
  if (kind == "queue.remove") {
    const json* entry = Field(message, "entry");
    // Entry ids start at 1, so 0 is refused as no entry.
    std::optional<int64_t> id =
        entry ? WholeNumber(*entry, 1, int64_t(TSongQueue::kMaxEntryId)) : std::nullopt;
    if (!id)
      return refuse(queue_error::kNoEntry);
    // -1 and the empty singer fill fields a removal does not use.
    if (Post({TRequest::TKind::Remove, phone, -1, {}, uint64_t(*id)}) == TPosted::Busy)
      replies.Texts.push_back(ErrorText(kind, "busy"));
    return true;
  }
  // A message with no string type also lands here, reported as "message".
  return refuse("unknown_type");
}

TCompanionService::TPosted TCompanionService::Post(TRequest request) {
  // A hook run before the lock, so a test can revoke the phone in that gap.
  if (FTestBeforePost)
    FTestBeforePost();
  std::lock_guard lock(FMailboxMutex);
  // Checked again under the lock Revoke clears the mailbox with: a phone
  // revoked since OnText looked leaves nothing behind. (Revoke ends the
  // session before it takes this lock.)
  if (!FPairing.Name(request.Phone))
    return TPosted::Revoked;
  // A full mailbox refuses rather than grows.
  if (FMailbox.size() >= kMailboxSize)
    return TPosted::Busy;
  FMailbox.push_back(std::move(request));
  return TPosted::Yes;
}

// Holding the mailbox lock makes Pump's try-lock fail and Post wait, for the length of work.
void TCompanionService::TestHoldMailbox(const std::function<void()>& work) {
  std::lock_guard lock(FMailboxMutex);
  work();
}

// ------------------------------------------------------------ the game thread

void TCompanionService::SendError(TPhoneId phone, const std::string& what,
                                  const std::string& reason) {
  // Without an outlet, errors from the game thread are dropped.
  if (FOutlet)
    FOutlet->Send(phone, ErrorText(what, reason));
}

void TCompanionService::Apply(TSongQueue& queue, const TRequest& request) {
  if (request.Kind == TRequest::TKind::Remove) {
    // An empty string means the entry was removed.
    std::string error = queue.Remove(request.Entry, request.Phone);
    if (!error.empty())
      SendError(request.Phone, "queue.remove", error);
    return;
  }
  auto snapshot = Snapshot();
  // The id is looked up in the snapshot current when the request is applied, not when it was
  // posted.
  const TLibrarySong* song = snapshot ? snapshot->Song(request.Song) : nullptr;
  if (!song || song->SongFile.empty()) {
    SendError(request.Phone, "queue.add", queue_error::kBadSong);
    return;
  }
  TQueueAddResult added = queue.Add(song->SongFile, request.Singer, request.Phone);
  if (!added.Entry) {
    SendError(request.Phone, "queue.add", added.Error);
    return;
  }
  Log().Info("TCompanionService phone " + std::to_string(request.Phone) + " queued a song, " +
             std::to_string(queue.Entries().size()) + " in the queue");
}

// Phones hear of it on the next Pump that gets its locks.
void TCompanionService::SetNowPlaying(std::optional<TQueueEntry> now) {
  FNow = std::move(now);
  FPublishPending = true;
}

// Returns false when either try-lock fails, leaving the publish pending for a later frame. The
// view is copied first, so sockets that open from now on get the same queue. The set sends once
// per phone, whatever its number of connections, and the sends happen outside every lock.
bool TCompanionService::Publish(const TSongQueue& queue) {
  std::unique_lock view(FViewMutex, std::try_to_lock);
  if (!view.owns_lock())
    return false;
  FView.Entries = queue.Entries();
  FView.Now = FNow;
  view.unlock();
  std::set<TPhoneId> phones;
  {
    std::unique_lock connections(FConnectionsMutex, std::try_to_lock);
    if (!connections.owns_lock())
      return false;
    for (const auto& [id, connection] : FConnections)
      phones.insert(connection.Phone);
  }
  if (!FOutlet)
    return true;
  auto snapshot = Snapshot();
  for (TPhoneId phone : phones)
    FOutlet->Send(phone, BuildQueueMessage(queue.Entries(), FNow, snapshot.get(), phone));
  return true;
}

void TCompanionService::Pump(TSongQueue& queue) {
  // UINT64_MAX marks the first pump: the queue as loaded is not saved again.
  if (FSavedRevision == UINT64_MAX)
    FSavedRevision = queue.Revision(); // as loaded: nothing to save yet
  std::deque<TRequest> requests;
  {
    // When Post or Revoke holds the mailbox, every request waits for the next frame. At most
    // kRequestsPerPump are taken each frame; the rest keep their order.
    std::unique_lock lock(FMailboxMutex, std::try_to_lock);
    if (lock.owns_lock()) {
      const size_t taken = std::min(kRequestsPerPump, FMailbox.size());
      requests.assign(std::make_move_iterator(FMailbox.begin()),
                      std::make_move_iterator(FMailbox.begin() + static_cast<ptrdiff_t>(taken)));
      FMailbox.erase(FMailbox.begin(), FMailbox.begin() + static_cast<ptrdiff_t>(taken));
    }
  }
  // Whatever a request or a damaged library throws stays here: the frame
  // goes on.
  for (const TRequest& request : requests)
    try {
      Apply(queue, request);
    } catch (const std::exception& e) {
      Log().Error(std::string("TCompanionService.Pump a request failed: ") + e.what());
    }
  try {
    if (queue.Revision() != FSavedRevision) {
      // The JSON is built here on the game thread, so the writer never touches the queue. A newer
      // state replaces an unsaved older one, and only the latest is written.
      FUnsaved = TUnsaved{queue.File(), queue.ToJson()};
      FSavedRevision = queue.Revision();
    }
    SaveInBackground();
    // Any revision change since the last pump marks the queue to be published.
    if (queue.Revision() != FSeenRevision)
      FPublishPending = true;
    FSeenRevision = queue.Revision();
    if (FPublishPending && Publish(queue))
      FPublishPending = false;
  } catch (const std::exception& e) {
    FPublishPending = false; // the same state would fail again each frame
    Log().Error(std::string("TCompanionService.Pump failed: ") + e.what());
  }
}

// Starts writing the newest state when no write is under way and the last
// began long enough ago; a state that comes meanwhile waits for a later frame.
void TCompanionService::SaveInBackground() {
  // A queue with no file is never saved.
  if (!FUnsaved || FUnsaved->File.empty())
    return;
  if (FWriting.valid()) {
    if (FWriting.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      return;
    // get rethrows a failed write's exception into Pump's catch; the future is then invalid, so
    // the next frame can start a new write.
    FWriting.get();
  }
  const double now = FClock();
  if (now < FLastWrite + kSaveInterval)
    return;
  FLastWrite = now;
  // The state moves into a shared job that the thread owns, freeing FUnsaved for newer states.
  auto job = std::make_shared<const TUnsaved>(std::move(*FUnsaved));
  FUnsaved.reset();
  try {
    // std::async reports a thread it cannot start with std::system_error, caught below.
    FWriting = std::async(std::launch::async,
                          [job] { return TSongQueue::SaveJson(job->File, job->Json); });
  } catch (const std::system_error& e) { // no thread to be had: written now
    Log().Error(std::string("TCompanionService cannot save in the background: ") + e.what());
    TSongQueue::SaveJson(job->File, job->Json);
  }
}

// Waits for a running write, then writes what is left at once, ignoring the interval. Errors are
// logged, not thrown, since the destructor calls it. If the running write threw, the remaining
// state is not written.
void TCompanionService::Flush() {
  try {
    if (FWriting.valid())
      FWriting.get();
    if (FUnsaved) {
      TSongQueue::SaveJson(FUnsaved->File, FUnsaved->Json);
      FUnsaved.reset();
    }
  } catch (const std::exception& e) {
    Log().Error(std::string("TCompanionService.Flush failed: ") + e.what());
  }
}

// Tells the phone its microphone is on, with its singer number and colour; without an outlet
// nothing is sent.
void TCompanionService::TellSinger(TPhoneId phone, int32_t singer, const std::string& colour) {
  if (FOutlet)
    FOutlet->Send(
        phone, Text(json{{"type", "mic"}, {"on", true}, {"singer", singer}, {"colour", colour}}));
}

void TCompanionService::Revoke(TPhoneId phone) {
  // Ending the session first means a Post racing with this sees the revocation under the mailbox
  // lock and leaves nothing behind.
  FPairing.Revoke(phone);
  StopMicrophone(phone, std::nullopt);
  {
    // What it asked for and the game has not done yet is forgotten too.
    std::lock_guard lock(FMailboxMutex);
    std::erase_if(FMailbox, [&](const TRequest& request) { return request.Phone == phone; });
  }
  if (FOutlet) {
    // The phone is told it was revoked before Disconnect is asked for.
    FOutlet->Send(phone, Text(json{{"type", "revoked"}}));
    FOutlet->Disconnect(phone);
  }
}

} // namespace vx::companion
