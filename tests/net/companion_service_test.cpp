/*
 * Exercises TCompanionService, which stands between the phone server and the game. Pair, OnOpen
 * and OnText run on the server side and answer at once through TReplies for welcome, queue,
 * search, ping and error messages. queue.add and queue.remove are posted to a bounded mailbox
 * instead. Pump, on the game thread, drains that mailbox into a TSongQueue, pushes each phone its
 * own queue view through the outlet, and saves the queue on a writer thread that Flush or
 * destruction waits for. The fixture drives both clocks by hand, records outlet traffic, and
 * covers malformed and flooding input, revocation races and damaged song names.
 */
#include "net/companion/companion_service.h"

#include "songs/collation.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <optional>
#include <thread>

namespace vx::companion {
namespace {

using nlohmann::json;

// Records what the service sends through the server.
class TRecordingOutlet : public TCompanionOutlet {
public:
  // Each sent text is parsed as JSON here, so anything the service sends that is not JSON throws
  // in the test.
  void Send(TPhoneId phone, std::string text) override {
    std::lock_guard lock(FMutex);
    Sent.emplace_back(phone, json::parse(text));
  }
  void Disconnect(TPhoneId phone) override {
    std::lock_guard lock(FMutex);
    Disconnected.push_back(phone);
  }
  // The last message of `type` sent to `phone`, or null.
  json Last(TPhoneId phone, const std::string& type) const {
    // Searches newest first, so the latest message of that type wins.
    for (auto it = Sent.rbegin(); it != Sent.rend(); ++it)
      if (it->first == phone && it->second["type"] == type)
        return it->second;
    return nullptr;
  }
  std::vector<std::pair<TPhoneId, json>> Sent;
  std::vector<TPhoneId> Disconnected;

private:
  std::mutex FMutex;
};

TLibrarySong Song(std::string artist, std::string title, bool duet = false) {
  TLibrarySong song;
  song.Artist = std::move(artist);
  song.Title = std::move(title);
  song.Language = "English";
  song.Duet = duet;
  // Later checks compare against this "Artist - Title/song.txt" form.
  song.SongFile = song.Artist + " - " + song.Title + "/song.txt";
  return song;
}

class CompanionServiceTest : public ::testing::Test {
protected:
  CompanionServiceTest() {
    SetSongCollationLocale("en_US");
    // Song ids are positions in this list: 0 Chiquitita, 1 Dancing Queen, 2 the duet Duo.
    Service.SetSnapshot(std::make_shared<const TLibrarySnapshot>(std::vector<TLibrarySong>{
        Song("ABBA", "Chiquitita"), Song("ABBA", "Dancing Queen"), Song("Bo", "Duo", true)}));
  }
  // Pairs a phone and opens a connection for it.
  TPhoneId Connect(int64_t connection, const std::string& name) {
    // Pairs by the current token, which is then replaced, so each call gets a fresh one; the
    // address is just "peer".
    TPairResult paired = Service.Pair({Service.Pairing().CurrentToken(), {}, name, "peer"});
    EXPECT_TRUE(paired.Paired) << paired.Error;
    TReplies replies;
    Service.OnOpen(paired.Phone, connection, replies);
    Opened[connection] = replies;
    return paired.Phone;
  }
  // One message on a connection: whether it stays open, and the replies.
  std::pair<bool, std::vector<json>> Say(TPhoneId phone, int64_t connection,
                                         std::string_view text) {
    TReplies replies;
    // OnText returns false when the connection is to be dropped.
    bool open = Service.OnText(phone, connection, text, replies);
    std::vector<json> parsed;
    for (const std::string& reply : replies.Texts)
      parsed.push_back(json::parse(reply));
    return {open, parsed};
  }

  // Now is the service's own clock for rate limits and save timing; GameNow is what a pong
  // reports.
  double Now = 50;
  double GameNow = 7.25;
  TRecordingOutlet Outlet;
  // Colours go dark, light, text; Outlet, Now and GameNow are declared above Service, so the
  // pointer and lambdas refer to members already built.
  TCompanionService Service{{"#1d2840", "#7fa2ff", "#f2f4fa"},
                            &Outlet,
                            [this] { return Now; },
                            [this] { return GameNow; }};
  TSongQueue Queue;
  std::map<int64_t, TReplies> Opened;
};

TEST_F(CompanionServiceTest, OpeningSendsWelcomeWithColoursAndTheQueue) {
  const TPhoneId phone = Connect(1, "Anna");
  // The welcome comes first, then the queue.
  ASSERT_EQ(Opened[1].Texts.size(), 2u);
  json welcome = json::parse(Opened[1].Texts[0]);
  EXPECT_EQ(welcome["type"], "welcome");
  EXPECT_EQ(welcome["phone"], phone);
  EXPECT_EQ(welcome["name"], "Anna");
  EXPECT_EQ(welcome["colors"],
            (json{{"dark", "#1d2840"}, {"light", "#7fa2ff"}, {"text", "#f2f4fa"}}));
  json queue = json::parse(Opened[1].Texts[1]);
  EXPECT_EQ(queue["type"], "queue");
  EXPECT_TRUE(queue["now"].is_null());
  EXPECT_EQ(queue["entries"], json::array());
}

TEST_F(CompanionServiceTest, SearchIsAnsweredAtOnce) {
  const TPhoneId phone = Connect(1, "Anna");
  auto [open, replies] =
      Say(phone, 1, R"({"type":"search","seq":9,"q":"abba","offset":1,"limit":5})");
  EXPECT_TRUE(open);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["type"], "results");
  EXPECT_EQ(replies[0]["seq"], 9);
  EXPECT_EQ(replies[0]["total"], 2);
  EXPECT_EQ(replies[0]["offset"], 1);
  ASSERT_EQ(replies[0]["songs"].size(), 1u);
  // The id is the song's position in the snapshot.
  EXPECT_EQ(replies[0]["songs"][0], (json{{"id", 1},
                                          {"artist", "ABBA"},
                                          {"title", "Dancing Queen"},
                                          {"language", "English"},
                                          {"duet", false},
                                          {"cover", false}}));
  // Without paging fields: the first page of everything.
  auto all = Say(phone, 1, R"({"type":"search"})").second;
  // No query, offset or limit gives all three songs.
  EXPECT_EQ(all[0]["total"], 3);
  EXPECT_EQ(all[0]["songs"].size(), 3u);
}

TEST_F(CompanionServiceTest, PingIsAnsweredWithTheGamesClock) {
  const TPhoneId phone = Connect(1, "Anna");
  auto replies = Say(phone, 1, R"({"type":"ping","t":123.5})").second;
  ASSERT_EQ(replies.size(), 1u);
  // t comes back as sent, with the game clock beside it.
  EXPECT_EQ(replies[0], (json{{"type", "pong"}, {"t", 123.5}, {"game", 7.25}}));
}

struct HostileCase {
  const char* Name;
  std::string Text;
};

class CompanionHostileMessages : public CompanionServiceTest,
                                 public ::testing::WithParamInterface<HostileCase> {};

TEST_P(CompanionHostileMessages, AnswerAnErrorAndLeaveTheQueueAlone) {
  const TPhoneId phone = Connect(1, "Anna");
  auto [open, replies] = Say(phone, 1, GetParam().Text);
  EXPECT_TRUE(open) << "one bad message is answered, not punished";
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["type"], "error");
  EXPECT_TRUE(replies[0]["reason"].is_string());
  // Pump after an error must add nothing.
  Service.Pump(Queue);
  EXPECT_TRUE(Queue.Entries().empty());
}

// Among these, offset 4000000000 fits in int64 yet is refused, so offsets have a lower ceiling;
// fractional and text numbers, limit 101 and entry 0 are refused too.
INSTANTIATE_TEST_SUITE_P(
    Messages, CompanionHostileMessages,
    ::testing::Values(
        HostileCase{"not_json", "hello"}, HostileCase{"truncated", R"({"type":"search","q":)"},
        HostileCase{"binary_junk", std::string("\0\xFF\xFE{", 4)},
        HostileCase{"array", R"(["search"])"}, HostileCase{"number", "42"},
        HostileCase{"no_type", R"({"q":"abba"})"}, HostileCase{"type_not_text", R"({"type":7})"},
        HostileCase{"unknown_type", R"({"type":"queue.clear"})"},
        HostileCase{"query_not_text", R"({"type":"search","q":["abba"]})"},
        HostileCase{"negative_offset", R"({"type":"search","offset":-1})"},
        HostileCase{"huge_offset", R"({"type":"search","offset":1e300})"},
        HostileCase{"offset_beyond_int64", R"({"type":"search","offset":99999999999999999999999})"},
        HostileCase{"offset_too_far", R"({"type":"search","offset":4000000000})"},
        HostileCase{"fractional_offset", R"({"type":"search","offset":1.5})"},
        HostileCase{"negative_limit", R"({"type":"search","limit":-5})"},
        HostileCase{"limit_over_100", R"({"type":"search","limit":101})"},
        HostileCase{"limit_as_text", R"({"type":"search","limit":"10"})"},
        HostileCase{"seq_as_object", R"({"type":"search","seq":{}})"},
        HostileCase{"ping_without_time", R"({"type":"ping"})"},
        HostileCase{"ping_time_as_text", R"({"type":"ping","t":"now"})"},
        HostileCase{"add_song_as_text", R"({"type":"queue.add","song":"0","singer":"Anna"})"},
        HostileCase{"add_negative_song", R"({"type":"queue.add","song":-1,"singer":"Anna"})"},
        HostileCase{"add_without_singer", R"({"type":"queue.add","song":0})"},
        HostileCase{"add_singer_as_number", R"({"type":"queue.add","song":0,"singer":5})"},
        HostileCase{"remove_entry_as_text", R"({"type":"queue.remove","entry":"1"})"},
        HostileCase{"remove_entry_zero", R"({"type":"queue.remove","entry":0})"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CompanionServiceTest, RepeatedGarbageDropsTheConnection) {
  const TPhoneId phone = Connect(1, "Anna");
  bool open = true;
  int sent = 0;
  // The 100 cap stops the loop if the connection is never dropped.
  while (open && sent < 100) {
    open = Say(phone, 1, "{{{").first;
    ++sent;
  }
  EXPECT_FALSE(open);
  // The message that reaches kMaxMalformed is itself the one that closes the connection.
  EXPECT_EQ(sent, TCompanionService::kMaxMalformed);
  // Another connection of the same phone is judged on its own.
  Opened.clear();
  TReplies replies;
  // Connection 2 of the same phone starts its own count from zero.
  Service.OnOpen(phone, 2, replies);
  EXPECT_TRUE(Say(phone, 2, "{{{").first);
}

TEST_F(CompanionServiceTest, TooManyMessagesAtOnceDropTheConnection) {
  const TPhoneId phone = Connect(1, "Anna");
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(Say(phone, 1, R"({"type":"ping","t":1})").first) << i;
  EXPECT_FALSE(Say(phone, 1, R"({"type":"ping","t":1})").first);
  // Connection 2 has its own budget, untouched by connection 1's forty-one messages.
  EXPECT_TRUE(Say(phone, 2, R"({"type":"ping","t":1})").first) << "each connection has its own";
  Now += 1; // twenty more a second
  for (int i = 0; i < 20; ++i)
    EXPECT_TRUE(Say(phone, 1, R"({"type":"ping","t":1})").first) << i;
  EXPECT_FALSE(Say(phone, 1, R"({"type":"ping","t":1})").first);
}

TEST_F(CompanionServiceTest, AddsAndRemovesReachTheQueueAndEachPhoneSeesItsOwn) {
  const TPhoneId anna = Connect(1, "Anna");
  const TPhoneId bo = Connect(2, "Bo");
  // A queue.add gets no immediate reply; the singer "  Anna " is stored trimmed.
  EXPECT_TRUE(Say(anna, 1, R"({"type":"queue.add","song":1,"singer":"  Anna "})").second.empty());
  Say(bo, 2, R"({"type":"queue.add","song":2,"singer":"Bo"})");
  EXPECT_TRUE(Queue.Entries().empty()) << "the game thread applies requests";
  // Pump applies both requests in posting order and then sends each phone a queue message.
  Service.Pump(Queue);
  ASSERT_EQ(Queue.Entries().size(), 2u);
  EXPECT_EQ(Queue.Entries()[0].SongFile, "ABBA - Dancing Queen/song.txt");
  EXPECT_EQ(Queue.Entries()[0].Singer, "Anna");
  EXPECT_EQ(Queue.Entries()[0].Phone, anna);
  EXPECT_EQ(Queue.Entries()[1].Phone, bo);

  json forAnna = Outlet.Last(anna, "queue");
  json forBo = Outlet.Last(bo, "queue");
  ASSERT_EQ(forAnna["entries"].size(), 2u);
  // "mine" is set per receiver: the same entry reads true for its own phone and false for the
  // other.
  EXPECT_EQ(forAnna["entries"][0]["mine"], true);
  EXPECT_EQ(forAnna["entries"][1]["mine"], false);
  EXPECT_EQ(forBo["entries"][0]["mine"], false);
  EXPECT_EQ(forBo["entries"][1]["mine"], true);
  EXPECT_EQ(forAnna["entries"][0]["song"]["title"], "Dancing Queen");
  EXPECT_EQ(forAnna["entries"][1]["singer"], "Bo");

  // Anna cannot remove Bo's entry; Bo can.
  const uint64_t bosEntry = Queue.Entries()[1].Entry;
  const std::string remove = R"({"type":"queue.remove","entry":)" + std::to_string(bosEntry) + "}";
  // Anna's removal is refused during Pump, and the not_yours error reaches her through the outlet,
  // not as a reply.
  Say(anna, 1, remove);
  Service.Pump(Queue);
  EXPECT_EQ(Queue.Entries().size(), 2u);
  EXPECT_EQ(Outlet.Last(anna, "error")["reason"], "not_yours");
  Say(bo, 2, remove);
  Service.Pump(Queue);
  ASSERT_EQ(Queue.Entries().size(), 1u);
  EXPECT_EQ(Outlet.Last(bo, "queue")["entries"].size(), 1u);

  // A phone that opens now gets the same queue.
  TReplies replies;
  // A further connection of a phone already paired needs no new pairing; its second reply is the
  // current queue.
  Service.OnOpen(bo, 3, replies);
  // Only Anna's entry is left, so for Bo it is not his.
  EXPECT_EQ(json::parse(replies.Texts[1])["entries"][0]["mine"], false);
}

TEST_F(CompanionServiceTest, BadSongsAndSingersAreRefusedToThePhone) {
  const TPhoneId anna = Connect(1, "Anna");
  // Song 99 is past the three-song snapshot; both errors come through the outlet during Pump.
  Say(anna, 1, R"({"type":"queue.add","song":99,"singer":"Anna"})");
  Service.Pump(Queue);
  EXPECT_EQ(Outlet.Last(anna, "error")["reason"], "bad_song");
  Say(anna, 1, R"({"type":"queue.add","song":0,"singer":"\u0007bell"})");
  Service.Pump(Queue);
  EXPECT_EQ(Outlet.Last(anna, "error")["reason"], "bad_singer");
  EXPECT_TRUE(Queue.Entries().empty());
}

TEST_F(CompanionServiceTest, PumpSavesTheQueueWhenItChanged) {
  test::TempDir dir;
  TSongQueue stored(dir / "queue.json");
  const TPhoneId anna = Connect(1, "Anna");
  // A Pump with nothing changed writes no file.
  Service.Pump(stored);
  EXPECT_FALSE(std::filesystem::exists(dir / "queue.json")) << "nothing changed yet";
  Say(anna, 1, R"({"type":"queue.add","song":0,"singer":"Anna"})");
  Service.Pump(stored);
  Service.Flush(); // the write runs on a thread of its own
  TSongQueue loaded(dir / "queue.json");
  // The callback accepts every song file.
  loaded.Load([](const std::string&) { return true; });
  ASSERT_EQ(loaded.Entries().size(), 1u);
  EXPECT_EQ(loaded.Entries()[0].SongFile, "ABBA - Chiquitita/song.txt");
}

// The singers in queue.json, in order.
std::vector<std::string> StoredSingers(const std::filesystem::path& file) {
  TSongQueue loaded(file);
  loaded.Load([](const std::string&) { return true; });
  std::vector<std::string> singers;
  for (const TQueueEntry& entry : loaded.Entries())
    singers.push_back(entry.Singer);
  return singers;
}

TEST_F(CompanionServiceTest, PumpSavesAtMostEveryTwoSecondsAndTheLastStateAtQuit) {
  test::TempDir dir;
  const auto file = dir / "queue.json";
  TSongQueue stored(file);
  std::optional<TCompanionService> service;
  // No outlet and no game clock; held in an optional so it can be destroyed mid-test.
  service.emplace(TCompanionColors{"#000000", "#ffffff", "#ffffff"}, nullptr,
                  [this] { return Now; });
  service->Pump(stored);
  // Changes made straight on the queue, not by a phone, are saved too.
  stored.Add("ABBA - Chiquitita/song.txt", "A", TSongQueue::kHost);
  service->Pump(stored);
  service->Flush();
  // That first write happens at Now = 50.
  EXPECT_EQ(StoredSingers(file), std::vector<std::string>{"A"});

  // Changes within two seconds of that write wait; the frames do not.
  for (const char* singer : {"B", "C"}) {
    // At 50.5 and 51.0 the queue changes, but Pump does not write, and the file still holds only
    // A.
    Now += 0.5;
    stored.Add("ABBA - Chiquitita/song.txt", singer, TSongQueue::kHost);
    service->Pump(stored);
    EXPECT_EQ(StoredSingers(file), std::vector<std::string>{"A"}) << singer;
  }
  Now += 1.0; // two seconds after the first write
  // At 52.0 Pump writes the whole queue, A, B and C at once.
  service->Pump(stored);
  service->Flush();
  EXPECT_EQ(StoredSingers(file), (std::vector<std::string>{"A", "B", "C"}));

  // What changed last lands at quit.
  stored.Add("ABBA - Chiquitita/song.txt", "D", TSongQueue::kHost);
  service->Pump(stored);
  // Destroying the service writes the pending D without a Flush call.
  service.reset();
  EXPECT_EQ(StoredSingers(file), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(CompanionServiceTest, NamesThatAreNotUtf8AreSentWithReplacementCharacters) {
  // A damaged song index can hold any bytes.
  TLibrarySong damaged = Song("Bad\xFF", "Title\xC3");
  damaged.SongFile = "Bad/song.txt";
  Service.SetSnapshot(std::make_shared<const TLibrarySnapshot>(std::vector<TLibrarySong>{damaged}));
  const TPhoneId anna = Connect(1, "Anna");
  auto [open, replies] = Say(anna, 1, R"({"type":"search","seq":3,"q":""})");
  EXPECT_TRUE(open);
  ASSERT_EQ(replies.size(), 1u);
  // The bad byte becomes U+FFFD, bytes EF BF BD.
  EXPECT_EQ(replies[0]["songs"][0]["artist"], "Bad\xEF\xBF\xBD");
  Say(anna, 1, R"({"type":"queue.add","song":0,"singer":"Anna"})");
  Service.Pump(Queue);
  ASSERT_EQ(Queue.Entries().size(), 1u);
  EXPECT_EQ(Outlet.Last(anna, "queue")["entries"][0]["song"]["title"], "Title\xEF\xBF\xBD");
  TReplies again;
  // A second connection gets the queue with the damaged names as well.
  EXPECT_TRUE(Service.OnOpen(anna, 2, again));
  EXPECT_EQ(json::parse(again.Texts.at(1))["entries"].size(), 1u);
}

TEST_F(CompanionServiceTest, ASocketOpeningAfterItsPhoneWasRevokedIsRefused) {
  TPairResult paired = Service.Pair({Service.Pairing().CurrentToken(), {}, "Anna", "peer"});
  ASSERT_TRUE(paired.Paired);
  Service.Revoke(paired.Phone);
  TReplies replies;
  // OnOpen returns false and sends nothing for a revoked phone.
  EXPECT_FALSE(Service.OnOpen(paired.Phone, 1, replies));
  EXPECT_TRUE(replies.Texts.empty());
}

TEST_F(CompanionServiceTest, ARequestPostedAsItsPhoneIsRevokedIsDropped) {
  const TPhoneId anna = Connect(1, "Anna");
  // The game revokes the phone after OnText has found it paired, before the
  // request reaches the mailbox.
  Service.TestBeforePost([&] { Service.Revoke(anna); });
  Say(anna, 1, R"({"type":"queue.add","song":0,"singer":"Anna"})");
  Service.TestBeforePost({});
  Service.Pump(Queue);
  EXPECT_TRUE(Queue.Entries().empty());
}

TEST_F(CompanionServiceTest, WhatPlaysNowIsSentToo) {
  const TPhoneId anna = Connect(1, "Anna");
  Queue.Add("ABBA - Chiquitita/song.txt", "Host", TSongQueue::kHost);
  Service.Pump(Queue);
  // TakeFront moves the entry out of the queue, so the message sent after it has the song under
  // now and no entries.
  Service.SetNowPlaying(Queue.TakeFront());
  Service.Pump(Queue);
  json sent = Outlet.Last(anna, "queue");
  EXPECT_EQ(sent["now"]["song"]["title"], "Chiquitita");
  EXPECT_EQ(sent["now"]["singer"], "Host");
  EXPECT_EQ(sent["entries"], json::array());
}

TEST_F(CompanionServiceTest, AFullMailboxRefusesMore) {
  const TPhoneId anna = Connect(1, "Anna");
  // Many connections, so the rate limit does not end the test first.
  for (size_t i = 0; i < TCompanionService::kMailboxSize; ++i) {
    auto replies = Say(anna, 100 + int64_t(i), R"({"type":"queue.add","song":0,"singer":"Anna"})");
    ASSERT_TRUE(replies.second.empty()) << i;
  }
  // The next add gets busy, and the connection stays open.
  auto [open, replies] = Say(anna, 1, R"({"type":"queue.add","song":0,"singer":"Anna"})");
  EXPECT_TRUE(open);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["reason"], "busy");
  // A frame takes at most 32: the phone's five, then refusals.
  Service.Pump(Queue);
  // Only kMaxPerPhone of the posted adds make it into the queue.
  EXPECT_EQ(Queue.Entries().size(), TSongQueue::kMaxPerPhone);
  EXPECT_TRUE(Say(anna, 2, R"({"type":"queue.add","song":0,"singer":"Anna"})").second.empty())
      << "room again after a frame";
}

TEST_F(CompanionServiceTest, PumpDoesNotWaitForTheServersLocks) {
  const TPhoneId anna = Connect(1, "Anna");
  Say(anna, 1, R"({"type":"queue.add","song":0,"singer":"Anna"})");
  // Another thread holds the mailbox (as the server would while posting)
  // until the test is done; the frame must go on without it.
  std::mutex gate;
  std::condition_variable changed;
  bool holding = false, release = false;
  std::thread server([&] {
    // TestHoldMailbox runs its callback while holding the mailbox; the callback signals holding,
    // then waits for release for at most 30 s.
    Service.TestHoldMailbox([&] {
      std::unique_lock lock(gate);
      holding = true;
      changed.notify_all();
      changed.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
    });
  });
  {
    std::unique_lock lock(gate);
    // The test waits until the server thread really holds the mailbox before pumping.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return holding; }));
  }
  Service.Pump(Queue); // would hang here if Pump locked the mailbox
  EXPECT_TRUE(Queue.Entries().empty()) << "the request waits for a later frame";
  {
    std::lock_guard lock(gate);
    release = true;
  }
  changed.notify_all();
  // The thread is released and joined before the next Pump, which then applies the waiting
  // request.
  server.join();
  Service.Pump(Queue);
  EXPECT_EQ(Queue.Entries().size(), 1u);
}

TEST_F(CompanionServiceTest, RevokingEndsTheSessionAndClosesThePhone) {
  TPairResult paired = Service.Pair({Service.Pairing().CurrentToken(), {}, "Anna", "peer"});
  ASSERT_TRUE(paired.Paired);
  // Session maps the session string to its phone until Revoke.
  EXPECT_EQ(Service.Session(paired.Session), paired.Phone);
  Service.Revoke(paired.Phone);
  EXPECT_FALSE(Service.Session(paired.Session));
  ASSERT_FALSE(Outlet.Sent.empty());
  // Revoke sends {"type":"revoked"} as the last message, then disconnects the phone.
  EXPECT_EQ(Outlet.Sent.back(),
            (std::pair<TPhoneId, json>{paired.Phone, json{{"type", "revoked"}}}));
  EXPECT_EQ(Outlet.Disconnected, std::vector<TPhoneId>{paired.Phone});
}

TEST_F(CompanionServiceTest, ARevokedPhoneIsHeardNoMore) {
  const TPhoneId anna = Connect(1, "Anna");
  const TPhoneId bo = Connect(2, "Bo");
  Say(anna, 1, R"({"type":"queue.add","song":0,"singer":"Anna"})");
  Say(bo, 2, R"({"type":"queue.add","song":1,"singer":"Bo"})");
  Service.Revoke(anna);
  // After Revoke, OnText returns false, and Anna's add posted before the Revoke is dropped at
  // Pump, while Bo's stays.
  EXPECT_FALSE(Say(anna, 1, R"({"type":"queue.add","song":2,"singer":"Anna"})").first);
  Service.Pump(Queue);
  ASSERT_EQ(Queue.Entries().size(), 1u) << "what it asked before is dropped too";
  EXPECT_EQ(Queue.Entries()[0].Phone, bo);
}

TEST(CompanionServiceAlone, WorksWithoutOutletOrLibrary) {
  // With no outlet and no snapshot, search finds nothing, and an add is accepted into the mailbox
  // but adds no entry at Pump.
  TCompanionService service({"#000000", "#ffffff", "#ffffff"}, nullptr);
  // Pairs by code instead of token.
  const TPhoneId phone = service.Pair({{}, service.Pairing().CurrentCode(), "Anna", "peer"}).Phone;
  TReplies replies;
  service.OnOpen(phone, 1, replies);
  TReplies answer;
  EXPECT_TRUE(service.OnText(phone, 1, R"({"type":"search","q":"x"})", answer));
  EXPECT_EQ(json::parse(answer.Texts.at(0))["total"], 0);
  EXPECT_TRUE(service.OnText(phone, 1, R"({"type":"queue.add","song":0,"singer":"A"})", answer));
  TSongQueue queue;
  service.Pump(queue);
  EXPECT_TRUE(queue.Entries().empty());
  service.Revoke(phone);
  // The revoked phone's connection is refused.
  EXPECT_FALSE(service.OnText(phone, 1, R"({"type":"search"})", answer));
}

} // namespace
} // namespace vx::companion
