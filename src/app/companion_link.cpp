/*
 * Connects the running game to the phone companion. Step, called once a frame, starts everything
 * when the setting turns on (Begin) and tears it down when it turns off (Stop). In between, it
 * hands the service the library snapshot once a background thread has built it, reports what plays
 * now, and pumps the service. Begin makes the server through the factory, builds the service
 * around the server's outlet, creates the queue and the panel the screens read, and starts the
 * snapshot build before starting the server. The queue is read only once the snapshot arrives, and
 * saved only if it was read.
 */
#include "app/companion_link.h"

#include "audio/music.h"
#include "audio/phone_mics.h"
#include "net/companion/certificate.h"
#include "net/companion/companion_server.h"
#include "render/colors.h"

#include "core/log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <system_error>

namespace vx {

namespace {

// The game's HTTPS and WebSocket server with its own certificate, made in
// the player's folder on first use.
class TRealCompanionServer : public TCompanionServerLink {
public:
  // The server is a member, so its outlet exists before Start, and the service can be built with
  // it.
  companion::TCompanionOutlet* Outlet() override { return &FServer; }
  std::string Start(const TCompanionServerSettings& settings,
                    companion::TCompanionHost& host) override {
    std::string error;
    // The certificate is checked or made on every start. If that fails, the server is not started
    // and the reason is returned.
    const auto files =
        companion::EnsureCertificate(settings.DataFolder, settings.Addresses, &error);
    if (!files)
      return "no certificate for the phones: " + error;
    companion::TServerConfig config;
    config.BindAddress = settings.Address;
    config.Port = settings.Port;
    config.CertificateFile = files->Certificate;
    config.KeyFile = files->Key;
    config.PageFolder = settings.PageFolder;
    // The server's own answer is passed on: empty means it runs.
    return FServer.Start(config, host);
  }
  void Stop() override { FServer.Stop(); }

private:
  companion::TCompanionServer FServer;
};

} // namespace

std::unique_ptr<TCompanionServerLink> MakeCompanionServer() {
  return std::make_unique<TRealCompanionServer>();
}

// The first interface in getifaddrs order that qualifies wins. If getifaddrs fails or nothing
// qualifies, the answer stays 127.0.0.1.
std::string LanAddress() {
  std::string found = "127.0.0.1";
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    return found;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) ||
        (a->ifa_flags & IFF_LOOPBACK))
      continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    // Only a successful conversion ends the search; a failed one moves on to the next interface.
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
      found = text;
      break;
    }
  }
  freeifaddrs(list);
  return found;
}

std::string HexColor(float r, float g, float b) {
  // Clamps each channel and rounds it: HexColor(1.2, 0.5, 0) gives "#ff8000", because 0.5 × 255 =
  // 127.5 rounds to 128. Seven characters plus the terminator fit in 8.
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(r), byte(g), byte(b));
  return text;
}

TCompanionLink::TCompanionLink(TCompanionServerFactory factory) : FFactory(std::move(factory)) {}

TCompanionLink::~TCompanionLink() { Stop(); }

void TCompanionLink::Step(bool wanted, const std::function<TCompanionStart()>& start,
                          bool playing) {
  // `start` is called only on the frame the link starts; an empty function keeps it off.
  if (wanted && !Running() && start)
    Begin(start());
  else if (!wanted && Running())
    Stop();
  if (!Running())
    return;
  TakeSnapshotWhenReady();
  FollowNowPlaying(playing);
  // Not before the queue is read: a pump saves, and must not save it empty.
  if (FLoaded)
    FService->Pump(*FQueue);
}

void TCompanionLink::Begin(TCompanionStart start) {
  Log().Info("TCompanionLink: phones on, port " + std::to_string(start.Server.Port));
  // Without a factory there is no server: the service gets a null outlet and the panel later shows
  // "no server".
  FServer = FFactory ? FFactory() : nullptr;
  // Pongs tell the phones the clock their voices are played out against.
  companion::TClock gameClock;
  // Without microphones, the clock stays default-constructed.
  if (start.Microphones)
    gameClock = [mics = start.Microphones] { return mics->Now(); };
  FService = std::make_unique<companion::TCompanionService>(
      start.Colors, FServer ? FServer->Outlet() : nullptr, companion::SteadySeconds(), gameClock);
  FService->SetMicrophones(start.Microphones);
  FQueue = std::make_unique<TSongQueue>(start.QueueFile);
  FLoaded = false;
  FPanel = TCompanionPanel{};
  FPanel.Service = FService.get();
  FPanel.Queue = FQueue.get();
  // Phones are pointed at the first advertised address, falling back to loopback.
  FPanel.Host = start.Server.Addresses.empty() ? "127.0.0.1" : start.Server.Addresses.front();
  FPanel.Port = start.Server.Port;
  // The colour name comes from the singer's number, so singer 2 looks up "P2Light"; white is used
  // when there are no colours.
  FPanel.PhoneSings = [service = FService.get()](int32_t phone, int32_t singer) {
    const TRGB c =
        Colors ? Colors->GetColor("P" + std::to_string(singer) + "Light") : TRGB{1, 1, 1};
    service->TellSinger(phone, singer, HexColor(c.R, c.G, c.B));
  };
  if (start.Microphones)
    FPanel.PhoneDevice = [mics = start.Microphones](int32_t phone) -> std::optional<int32_t> {
      const std::optional<int32_t> own = mics->DeviceOf(phone);
      if (!own || !Music)
        return std::nullopt;
      // The phones are the game's last devices, in the order they came.
      const std::vector<std::string> names = mics->DeviceNames();
      // With 8 sound cards and 3 phones, phone device 1 maps to card 6. The description check then
      // rejects the match if the card at that index is not that phone.
      const int32_t device = Music->GetSoundCardCount() - int32_t(names.size()) + *own;
      if (device < 0 || Music->GetSoundCardDescription(device) != names[size_t(*own)])
        return std::nullopt;
      return device;
    };
  // 10,000 songs take a good part of a frame: another thread makes it.
  auto make = [songs = std::move(start.Songs), folders = std::move(start.SongFolders),
               covers = std::move(start.CoverCache)] {
    return companion::MakeLibrarySnapshot(songs, folders, covers);
  };
  // std::async throws std::system_error when it cannot make a thread. The fallback builds the
  // snapshot here and wraps it in a ready future, so the rest of the code is the same either way.
  try {
    FSnapshot = std::async(std::launch::async, std::move(make));
  } catch (const std::system_error& e) {
    Log().Error(std::string("TCompanionLink: no thread for the library, built here: ") + e.what());
    std::promise<std::shared_ptr<const companion::TLibrarySnapshot>> done;
    done.set_value(make());
    FSnapshot = done.get_future();
  }
  // A failed server is only logged and shown on the panel; the service and queue stay up.
  const std::string error =
      FServer ? FServer->Start(start.Server, *FService) : std::string("no server");
  if (!error.empty()) {
    Log().Error("TCompanionLink: the server for the phones did not start: " + error);
    FPanel.Error = error;
  } else {
    Log().Info("TCompanionLink: phones reach the game at " + FPanel.Address());
  }
  // The panel is published last, once every field is filled in.
  SetCompanionPanel(&FPanel);
}

// Polls without blocking. FLoaded stops a second get, which the future would not allow after the
// first.
void TCompanionLink::TakeSnapshotWhenReady() {
  if (FLoaded || !FSnapshot.valid() ||
      FSnapshot.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  std::shared_ptr<const companion::TLibrarySnapshot> snapshot = FSnapshot.get();
  FService->SetSnapshot(snapshot);
  // Songs that left the library leave the queue.
  FQueue->Load([&snapshot](const std::string& file) {
    return snapshot && snapshot->BySongFile(file) != nullptr;
  });
  FLoaded = true;
  Log().Info("TCompanionLink: " + std::to_string(snapshot ? snapshot->Count() : 0) +
             " songs for the phones, " + std::to_string(FQueue->Entries().size()) + " queued");
}

// Clears what plays now on the frame a song ends, then tells the service only when that changes,
// so the same entry across many frames is sent once.
void TCompanionLink::FollowNowPlaying(bool playing) {
  // A song that was on and is over: nothing plays now.
  if (FWasPlaying && !playing)
    FPanel.NowPlaying.reset();
  FWasPlaying = playing;
  // Entries count as the same when both are empty, or when both are present with equal Entry.
  const bool same = FToldNow.has_value() == FPanel.NowPlaying.has_value() &&
                    (!FToldNow || FToldNow->Entry == FPanel.NowPlaying->Entry);
  if (same)
    return;
  FToldNow = FPanel.NowPlaying;
  FService->SetNowPlaying(FToldNow);
}

void TCompanionLink::Stop() {
  // Withdrawn before the Running check, so the panel is unpublished whenever it is the one
  // published.
  if (CompanionPanel() == &FPanel)
    SetCompanionPanel(nullptr);
  if (!Running())
    return;
  Log().Info("TCompanionLink: phones off");
  if (FServer)
    FServer->Stop();
  // The snapshot's thread reads the songs: it ends before they may go.
  if (FSnapshot.valid())
    FSnapshot.wait();
  // Saved only if it was loaded, so a queue that was never read is not overwritten with an empty
  // one.
  if (FLoaded)
    FQueue->Save();
  // The server goes first, because it was started with the service as its host.
  FServer.reset();
  FService.reset();
  FQueue.reset();
  FLoaded = false;
  FToldNow.reset();
  FWasPlaying = false;
  // Clears the panel's pointers to the service and queue just released.
  FPanel = TCompanionPanel{};
}

} // namespace vx
