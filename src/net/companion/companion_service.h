#pragma once
// The companion server's host: pairing and sessions (TPairing), searches
// answered on the server's thread from the library snapshot, queue requests
// passed to the game thread through a bounded mailbox, and the game's queue
// sent to each phone with its own entries marked.

#include "audio/phone_mics.h"
#include "game/song_queue.h"
#include "net/companion/companion_clock.h"
#include "net/companion/companion_host.h"
#include "net/companion/library_snapshot.h"
#include "net/companion/pairing.h"
#include "net/companion/rate_limit.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace vx::companion {

// The theme's colours for the phone's page, each "#rrggbb".
struct TCompanionColors {
  std::string Dark, Light, Text;
};

class TCompanionService : public TCompanionHost {
public:
  static constexpr double kMessagesPerSecond = 20;
  static constexpr double kMessageBurst = 40;
  static constexpr size_t kMailboxSize = 256;
  static constexpr size_t kRequestsPerPump = 32;
  static constexpr int32_t kMaxMalformed = 5; // per connection, then it is dropped
  static constexpr int32_t kMaxLimit = 100;
  static constexpr int64_t kMaxOffset = 1000000;
  static constexpr double kSaveInterval = 2; // seconds between writes of queue.json

  // `outlet` may be null (nothing is sent). `clock` times pairing and rate
  // limits; `gameClock` is what a pong tells (`clock` when not given).
  TCompanionService(TCompanionColors colors, TCompanionOutlet* outlet,
                    TClock clock = SteadySeconds(), TClock gameClock = {});
  // Flush()
  ~TCompanionService() override;
  TCompanionService(const TCompanionService&) = delete;
  TCompanionService& operator=(const TCompanionService&) = delete;

  // --- the server's thread
  TPairResult Pair(const TPairRequest& request) override;
  std::optional<TPhoneId> Session(std::string_view token) override;
  bool OnOpen(TPhoneId phone, int64_t connection, TReplies& replies) override;
  bool OnText(TPhoneId phone, int64_t connection, std::string_view text,
              TReplies& replies) override;
  void OnClose(TPhoneId phone, int64_t connection) override;
  // A frame of a singing phone's microphone; false for one that is no frame.
  bool OnBinary(TPhoneId phone, int64_t connection, std::string_view frame) override;
  std::optional<std::string> CoverJpeg(int32_t songId) override;

  // --- before the server starts
  // Where singing phones' voices go; without it phones cannot sing.
  void SetMicrophones(TPhoneMicrophones* microphones) { FMicrophones = microphones; }

  // --- the game thread
  // Replaces the library phones see.
  void SetSnapshot(std::shared_ptr<const TLibrarySnapshot> snapshot);
  std::shared_ptr<const TLibrarySnapshot> Snapshot() const;
  // What plays now (nothing between songs); phones are told at the next Pump.
  void SetNowPlaying(std::optional<TQueueEntry> now);
  // Once a frame: applies at most kRequestsPerPump waiting requests to
  // `queue`, sends each connected phone the queue when it changed, and saves
  // it then, at most every kSaveInterval seconds, on a thread of its own (one
  // write at a time; the newest state is written last). Never waits for a
  // lock the server's thread holds, nor for the disk.
  void Pump(TSongQueue& queue);
  // Waits for the write under way and writes the newest state Pump saw, if
  // it is not written yet. At quit (the destructor does it too).
  void Flush();
  // Tells a singing phone it is singer `singer` now, in `colour` ("#rrggbb").
  void TellSinger(TPhoneId phone, int32_t singer, const std::string& colour);
  // Ends a phone's session and closes its connections.
  void Revoke(TPhoneId phone);
  TPairing& Pairing() { return FPairing; }

  // The queue message for `phone` (exposed for tests).
  std::string QueueMessage(TPhoneId phone) const;
  // Runs `work` holding the mailbox's lock, as the server's thread does while
  // it posts (tests show that Pump goes on meanwhile).
  void TestHoldMailbox(const std::function<void()>& work);
  // Runs `hook` on the server's thread when a queue request has passed every
  // check and is about to be posted (tests revoke the phone right then).
  void TestBeforePost(std::function<void()> hook) { FTestBeforePost = std::move(hook); }

private:
  struct TRequest {
    enum class TKind { Add, Remove } Kind;
    TPhoneId Phone;
    int32_t Song = -1;
    std::string Singer;
    uint64_t Entry = 0;
  };
  struct TConnection {
    TPhoneId Phone;
    TRateLimit Limit;
    int32_t Malformed = 0;
  };
  struct TQueueView {
    std::vector<TQueueEntry> Entries;
    std::optional<TQueueEntry> Now;
  };

  struct TUnsaved {
    std::filesystem::path File;
    std::string Json;
  };
  enum class TPosted { Yes, Busy, Revoked };

  // Answers one parsed message; false when it was malformed.
  bool Answer(TPhoneId phone, int64_t connection, const std::string& text, TReplies& replies);
  // mic.start, mic.stop and clock; false when malformed.
  bool AnswerMicrophone(TPhoneId phone, int64_t connection, const std::string& kind,
                        const nlohmann::json& message, TReplies& replies);
  void StopMicrophone(TPhoneId phone, std::optional<int64_t> connection);
  TPosted Post(TRequest request);
  void SaveInBackground();
  void Apply(TSongQueue& queue, const TRequest& request);
  void SendError(TPhoneId phone, const std::string& what, const std::string& reason);
  bool Publish(const TSongQueue& queue);

  TCompanionColors FColors;
  TCompanionOutlet* FOutlet;
  TClock FClock, FGameClock;
  TPairing FPairing;

  TCoverThumbnails FThumbnails;
  mutable std::mutex FSnapshotMutex;
  std::shared_ptr<const TLibrarySnapshot> FSnapshot;

  std::mutex FConnectionsMutex;
  std::map<int64_t, TConnection> FConnections;
  TPhoneMicrophones* FMicrophones = nullptr;
  std::map<TPhoneId, int64_t> FSinging; // the connection each singing phone streams on

  std::mutex FMailboxMutex;
  std::deque<TRequest> FMailbox;
  std::function<void()> FTestBeforePost;

  // What phones are shown: written by Pump, read by OnOpen.
  mutable std::mutex FViewMutex;
  TQueueView FView;
  // Game thread only.
  std::optional<TQueueEntry> FNow;
  bool FNowChanged = false;
  bool FPublishPending = true;
  uint64_t FSeenRevision = UINT64_MAX;
  uint64_t FSavedRevision = UINT64_MAX;
  std::optional<TUnsaved> FUnsaved; // newer than the file
  std::future<bool> FWriting;
  double FLastWrite = -std::numeric_limits<double>::infinity();
};

} // namespace vx::companion
