/*
 * Reads an input script into commands and plays them back as an event source. ParseInputScript
 * splits each line into words and checks each command; lines that fail are logged and dropped.
 * Each Poll runs the commands in order, appending key, text, screenshot and quit events. It stops
 * for the frame at an unmet wait, after a screenshot, or after a controller is plugged in or out.
 * Waits check the current screen, game time from the host, or log lines caught by a shared watch.
 * A wait that outlasts its real-time limit, or a failed controller line, ends the game through the
 * quit callback.
 */
#include "ui/input_script.h"

#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

namespace vx {

// --- reading ------------------------------------------------------------------

namespace {

// '\r' counts as blank, so CRLF line ends leave no stray character on the last word.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// When Error is set, Words holds only the words read before the fault, and the whole line is
// reported instead of run.
struct TTokens {
  std::vector<std::string> Words;
  std::string Error;
};

// Reads one quoted word starting after the opening quote.
bool ReadQuoted(std::string_view line, size_t& i, std::string& word) {
  // A backslash escapes only a quote or another backslash; any other backslash is kept as written.
  // On success, i points just past the closing quote.
  while (i < line.size()) {
    char c = line[i++];
    if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
      word += line[i++];
    else if (c == '"')
      return true;
    else
      word += c;
  }
  // The line ended before a closing quote.
  return false;
}

// Words of a line: bare words end at a blank, quoted words at the closing
// quote; a "#" starting a word starts a comment.
TTokens Tokenize(std::string_view line) {
  TTokens tokens;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && IsBlank(line[i]))
      ++i;
    // '#' starts a comment only at the start of a word; inside a bare word such as a#b it is kept.
    if (i >= line.size() || line[i] == '#')
      return tokens;
    std::string word;
    if (line[i] == '"') {
      ++i;
      if (!ReadQuoted(line, i, word)) {
        tokens.Error = "missing closing quote";
        return tokens;
      }
      // A closing quote must be followed by a blank or the line's end, so "ab"cd is refused rather
      // than split.
      if (i < line.size() && !IsBlank(line[i])) {
        tokens.Error = "text right after a closing quote";
        return tokens;
      }
    } else {
      while (i < line.size() && !IsBlank(line[i]))
        word += line[i++];
    }
    // An empty quoted word "" is kept as an empty string; each command decides whether it allows
    // one.
    tokens.Words.push_back(std::move(word));
  }
}

struct TNamedKey {
  const char* Name;
  uint32_t Key;
};

// Names are matched after lowering, so Return, RETURN and return are the same; several aliases
// share one key.
constexpr TNamedKey kNamedKeys[] = {
    {"return", keys::Return},     {"enter", keys::Return},
    {"escape", keys::Escape},     {"esc", keys::Escape},
    {"tab", keys::Tab},           {"backspace", keys::Backspace},
    {"space", keys::Space},       {"delete", keys::Delete},
    {"insert", keys::Insert},     {"home", keys::Home},
    {"end", keys::End},           {"pageup", keys::PageUp},
    {"pagedown", keys::PageDown}, {"up", keys::Up},
    {"down", keys::Down},         {"left", keys::Left},
    {"right", keys::Right},       {"print", keys::Print},
    {"kpenter", keys::KPEnter},   {"kpplus", keys::KPPlus},
    {"kpminus", keys::KPMinus},   {"kpmultiply", keys::KPMultiply},
    {"kpdivide", keys::KPDivide}, {"kpperiod", keys::KPPeriod},
    {"kpequals", keys::KPEquals},
};

// Bare shift, ctrl and alt mean the left-hand key.
constexpr std::pair<const char*, uint32_t> kModifierNames[] = {
    {"shift", kmLShift}, {"lshift", kmLShift}, {"rshift", kmRShift},
    {"ctrl", kmLCtrl},   {"lctrl", kmLCtrl},   {"rctrl", kmRCtrl},
    {"alt", kmLAlt},     {"lalt", kmLAlt},     {"ralt", kmRAlt},
};

// The decimal number after `prefix` ("f12", "kp7"), digits only.
std::optional<int32_t> NumberAfter(std::string_view name, std::string_view prefix) {
  // The name must be longer than the prefix, so at least one digit follows it.
  if (name.size() <= prefix.size() || !StartsWith(name, prefix))
    return std::nullopt;
  std::string_view digits = name.substr(prefix.size());
  // At most two digits: f12 gives 12, while f123 is refused before it is parsed.
  if (digits.size() > 2 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return ParseInt(digits);
}

uint32_t BaseKey(std::string_view name) {
  // A single printable ASCII character is its own key, lowered: "A" gives 'a'. A capital comes
  // only from a Shift modifier.
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127)
    return static_cast<uint8_t>(AsciiLower(name[0]));
  std::string lower = AsciiLower(name);
  for (const auto& named : kNamedKeys)
    if (lower == named.Name)
      return named.Key;
  // Function keys run from 1 to 15 with no leading zero: f1 gives F1 and f15 gives 282 + 14 = 296
  // (F15). The lower[1] check refuses f01.
  if (auto n = NumberAfter(lower, "f"); n && *n >= 1 && *n <= 15 && lower[1] != '0')
    return keys::F1 + static_cast<uint32_t>(*n - 1);
  // Keypad digits take exactly one digit: kp7 gives 256 + 7 = 263.
  if (auto n = NumberAfter(lower, "kp"); n && lower.size() == 3)
    return keys::KP0 + static_cast<uint32_t>(*n);
  // 0 means unknown, and ParseKeyName fails on it.
  return 0;
}

// What the key types, as the keyboard translation gives it.
char32_t KeyCharacter(uint32_t key, uint32_t modifiers) {
  // With Ctrl held nothing is typed.
  if (modifiers & (kmLCtrl | kmRCtrl))
    return 0;
  bool shift = (modifiers & (kmLShift | kmRShift)) != 0;
  // Shift raises only letters; shifted digits and punctuation keep their unshifted character.
  if (key >= 'a' && key <= 'z' && shift)
    return static_cast<char32_t>(key - 'a' + 'A');
  if (key >= ' ' && key < 127)
    return static_cast<char32_t>(key);
  if (key >= keys::KP0 && key <= keys::KP9)
    return U'0' + (key - keys::KP0);
  switch (key) {
  case keys::Backspace:
  case keys::Tab:
  case keys::Return:
  case keys::Escape:
  // These control keys type their own code, so Return types 13.
  case keys::Delete: return key;
  case keys::KPEnter: return keys::Return;
  case keys::KPPeriod: return U'.';
  case keys::KPDivide: return U'/';
  case keys::KPMultiply: return U'*';
  case keys::KPMinus: return U'-';
  case keys::KPPlus: return U'+';
  case keys::KPEquals: return U'=';
  default: return 0;
  }
}

// Returns an error text, or empty on success. allowZero admits 0 for wait, while timeout needs a
// positive value. NaN and infinities are refused.
std::string ParseSeconds(const std::string& word, bool allowZero, double& seconds) {
  auto value = ParseFloat(word);
  if (!value || !std::isfinite(*value))
    return "\"" + word + "\" is not a number of seconds";
  if (*value < 0 || (*value == 0 && !allowZero))
    return allowZero ? "seconds must not be negative" : "seconds must be above 0";
  seconds = *value;
  return {};
}

std::string ParseCount(const std::string& word, TScriptCommand& command) {
  // An x or X followed by a number: x3 sets Count to 3. A bare x, x0 and x1001 are refused.
  auto count = word.size() > 1 && (word[0] == 'x' || word[0] == 'X')
                   ? ParseInt(std::string_view(word).substr(1))
                   : std::nullopt;
  if (!count || *count < 1 || *count > 1000)
    return "\"" + word + "\" is not a repeat count like x3 (1 to 1000)";
  command.Count = *count;
  return {};
}

std::string ParseKeyCommand(const std::vector<std::string>& args, TScriptCommand& command) {
  // One or two words: the key name, then an optional repeat count.
  if (args.empty() || args.size() > 2)
    return "key expects a key name and an optional repeat count like x3";
  if (!ParseKeyName(args[0], command.Event))
    return "unknown key \"" + args[0] + "\"";
  return args.size() == 2 ? ParseCount(args[1], command) : std::string();
}

std::string ParseButton(const std::string& name, TScriptCommand& command) {
  auto button = PadButtonByName(name);
  if (!button)
    return "unknown controller button \"" + name + "\"";
  command.Button = *button;
  return {};
}

// "pad added", "pad button a x3", "pad press start", "pad axis leftx -32768" ...
std::string ParsePadCommand(const std::vector<std::string>& args, TScriptCommand& command) {
  command.Op = TScriptOp::Pad;
  // Only the sub-command is lowered; the button and axis names are passed as written to
  // PadButtonByName and PadAxisByName.
  const std::string what = args.empty() ? std::string() : AsciiLower(args[0]);
  const size_t rest = args.empty() ? 0 : args.size() - 1;
  if (what == "added" || what == "removed") {
    command.PadOp = what == "added" ? TPadOp::Added : TPadOp::Removed;
    return rest == 0 ? std::string() : "pad " + what + " takes no more arguments";
  }
  if (what == "button") {
    command.PadOp = TPadOp::Button;
    if (rest < 1 || rest > 2)
      return "pad button expects a button name and an optional repeat count like x3";
    std::string error = ParseButton(args[1], command);
    // The count is parsed only once the button name is known.
    return error.empty() && rest == 2 ? ParseCount(args[2], command) : error;
  }
  if (what == "press" || what == "release") {
    command.PadOp = what == "press" ? TPadOp::Press : TPadOp::Release;
    return rest == 1 ? ParseButton(args[1], command) : "pad " + what + " expects a button name";
  }
  if (what == "axis") {
    command.PadOp = TPadOp::Axis;
    if (rest != 2)
      return "pad axis expects an axis name and a value from -32768 to 32767";
    auto axis = PadAxisByName(args[1]);
    if (!axis)
      return "unknown controller axis \"" + args[1] + "\"";
    auto value = ParseInt(args[2]);
    // Axis values span the signed 16-bit range.
    if (!value || *value < -32768 || *value > 32767)
      return "\"" + args[2] + "\" is not an axis value from -32768 to 32767";
    command.Axis = *axis;
    command.Value = *value;
    return {};
  }
  return "pad expects added, removed, button, press, release or axis";
}

std::string ExpectOne(const std::vector<std::string>& args, const std::string& what) {
  return args.size() == 1 ? std::string() : "expects one argument: " + what;
}

// Fills `command` from the words of a line; the error text, or empty.
std::string ParseCommand(const std::string& name, const std::vector<std::string>& args,
                         TScriptCommand& command) {
  std::string op = AsciiLower(name);
  if (op == "wait-screen" || op == "wait-log") {
    command.Op = op == "wait-screen" ? TScriptOp::WaitScreen : TScriptOp::WaitLog;
    std::string error = ExpectOne(args, op == "wait-screen" ? "a screen name" : "\"log text\"");
    // error.empty() guarantees exactly one argument before args[0] is read.
    if (error.empty() && args[0].empty())
      error = "the text is empty";
    // Guarded because ExpectOne may have failed with no arguments at all.
    command.Text = args.empty() ? "" : args[0];
    return error;
  }
  if (op == "wait" || op == "timeout") {
    command.Op = op == "wait" ? TScriptOp::Wait : TScriptOp::Timeout;
    std::string error = ExpectOne(args, "seconds");
    // wait accepts 0 seconds, timeout does not.
    return error.empty() ? ParseSeconds(args[0], op == "wait", command.Seconds) : error;
  }
  if (op == "key") {
    command.Op = TScriptOp::Key;
    return ParseKeyCommand(args, command);
  }
  if (op == "pad")
    return ParsePadCommand(args, command);
  if (op == "text") {
    command.Op = TScriptOp::Text;
    std::string error = ExpectOne(args, "\"text\"");
    if (error.empty() && (args[0].empty() || !IsValidUtf8(args[0])))
      error = args[0].empty() ? "the text is empty" : "the text is not UTF-8";
    // The text is stored as code points, so each becomes one typed event when run.
    if (error.empty())
      command.Typed = DecodeUtf8(args[0]);
    return error;
  }
  if (op == "screenshot" || op == "quit") {
    command.Op = op == "quit" ? TScriptOp::Quit : TScriptOp::Screenshot;
    return args.empty() ? std::string() : op + " takes no arguments";
  }
  return "unknown command \"" + name + "\"";
}

} // namespace

// The modifier bit of a name like "LAlt"; 0 when it is none.
static uint32_t ModifierBit(std::string_view name) {
  // Matched lowered, so LAlt and lalt give the same bit.
  std::string lower = AsciiLower(name);
  for (const auto& [modifierName, bit] : kModifierNames)
    if (lower == modifierName)
      return bit;
  return 0;
}

bool ParseKeyName(std::string_view name, TInputEvent& event) {
  // Reset first, so modifiers from the caller's earlier event never leak into this one.
  event = TInputEvent{};
  // "LAlt+F4", "Shift++": every "+" with text on both sides ends a modifier.
  size_t plus;
  // "LAlt+F4": the plus at 4 yields kmLAlt and leaves "F4". "Shift++": the search from index 1
  // finds 5, 6 < 7, and "+" is left as the key. "Shift+" has no text after its plus, stays whole
  // and fails as an unknown key.
  while (name.size() > 2 && (plus = name.find('+', 1)) != std::string_view::npos &&
         plus + 1 < name.size()) {
    uint32_t bit = ModifierBit(name.substr(0, plus));
    // An unknown modifier name fails the whole key.
    if (bit == 0)
      return false;
    event.Modifiers |= bit;
    name.remove_prefix(plus + 1);
  }
  event.Key = BaseKey(name);
  event.Character = KeyCharacter(event.Key, event.Modifiers);
  return event.Key != 0;
}

TInputEvent TypedCharacter(char32_t character) {
  TInputEvent event;
  event.Character = character;
  // Printable ASCII also gets a key: 'A' arrives as key 'a' with left Shift and character 'A'.
  // Other code points carry only the character, with key 0.
  if (character >= U' ' && character < 127) {
    bool capital = character >= U'A' && character <= U'Z';
    event.Key = capital ? character - U'A' + U'a' : character;
    event.Modifiers = capital ? uint32_t(kmLShift) : 0u;
  }
  return event;
}

TParsedScript ParseInputScript(std::string_view text) {
  TParsedScript script;
  int32_t lineNumber = 0;
  // Lines are numbered from 1; blank and comment-only lines are skipped but still counted.
  for (const std::string& line : Split(text, '\n')) {
    ++lineNumber;
    TTokens tokens = Tokenize(line);
    if (tokens.Error.empty() && tokens.Words.empty())
      continue;
    TScriptCommand command;
    command.Line = lineNumber;
    // The trimmed line is kept for messages at parse time and while running.
    command.Source = std::string(Trim(line));
    std::string error = tokens.Error;
    if (error.empty()) {
      // The first word names the command; the rest are its arguments.
      std::vector<std::string> args(tokens.Words.begin() + 1, tokens.Words.end());
      error = ParseCommand(tokens.Words[0], args, command);
    }
    if (error.empty())
      script.Commands.push_back(std::move(command));
    else
      script.Errors.push_back({lineNumber, error + ": " + command.Source});
  }
  return script;
}

// --- running ------------------------------------------------------------------

struct TInputScript::TLogWatch {
  // At most 10000 lines are kept, dropping the oldest, so a long wait cannot grow the buffer
  // without bound.
  static constexpr size_t kMaxLines = 10000;
  // Add runs from the log's line observer, while Take and Clear run from Poll; every access locks.
  std::mutex Mutex;
  std::deque<std::string> Lines;

  void Add(std::string_view line) {
    std::lock_guard lock(Mutex);
    if (Lines.size() >= kMaxLines)
      Lines.pop_front();
    Lines.emplace_back(line);
  }
  void Clear() {
    std::lock_guard lock(Mutex);
    Lines.clear();
  }
  // Takes the lines up to the first that contains `text`; false when none does.
  bool Take(const std::string& text) {
    std::lock_guard lock(Mutex);
    auto found = std::find_if(Lines.begin(), Lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
    if (found == Lines.end())
      return false;
    // The matching line is consumed too, so a second wait-log for the same text needs a new line.
    Lines.erase(Lines.begin(), found + 1);
    return true;
  }
};

namespace {

// timeout is not a wait: it runs at once and only sets the limit.
bool IsWait(TScriptOp op) {
  return op == TScriptOp::WaitScreen || op == TScriptOp::WaitLog || op == TScriptOp::Wait;
}

// A monotonic clock, so real-time limits ignore changes to the wall clock.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TInputScript::TInputScript(std::string_view text, TInputScriptHost host, std::function<void()> quit,
                           TLog& log)
    : FHost(std::move(host)), FQuit(std::move(quit)), FLog(log) {
  if (!FHost.RealNow)
    FHost.RealNow = SteadySeconds;
  TParsedScript parsed = ParseInputScript(text);
  for (const auto& error : parsed.Errors)
    FLog.Error("TInputScript: line " + std::to_string(error.Line) + ": " + error.Message);
  FCommands = std::move(parsed.Commands);
  // The observer is installed only when some line waits on the log. The lambda holds its own
  // shared pointer, so the watch stays alive while the observer exists.
  bool watchesLog = std::any_of(FCommands.begin(), FCommands.end(),
                                [](const auto& c) { return c.Op == TScriptOp::WaitLog; });
  if (watchesLog) {
    FWatch = std::make_shared<TLogWatch>();
    FLog.SetLineObserver([watch = FWatch](std::string_view line) { watch->Add(line); });
  }
}

TInputScript::~TInputScript() {
  // Only an installed observer is removed; Stop has already removed it when FWatch is null.
  if (FWatch)
    FLog.SetLineObserver(nullptr);
}

std::unique_ptr<TInputScript> TInputScript::FromFile(const std::string& fileName,
                                                     TInputScriptHost host,
                                                     std::function<void()> quit, TLog& log) {
  std::string reason;
  auto bytes = ReadFileBytes(Utf8ToPath(fileName), 1u << 20, &reason);
  std::string_view text = bytes ? std::string_view(*bytes) : std::string_view();
  // A leading UTF-8 byte order mark is dropped, so the first command is read by its name.
  if (StartsWith(text, "\xEF\xBB\xBF"))
    text.remove_prefix(3);
  auto script = std::make_unique<TInputScript>(text, std::move(host), std::move(quit), log);
  // A file that cannot be read still yields a script; the failure is reported on the first Poll,
  // which ends the game through Fail.
  if (!bytes)
    script->FStartFailure = "cannot read the script " + fileName + ": " + reason;
  return script;
}

void TInputScript::Poll(std::vector<TInputEvent>& events) {
  // std::exchange empties the message, so it is reported once and later polls stop at FStopped.
  if (!FStartFailure.empty())
    return Fail(std::exchange(FStartFailure, {}));
  if (FStopped)
    return;
  // Game time builds up only across polls spent waiting; a wait begun in this poll starts counting
  // from the next one.
  if (FWaiting && FHost.FrameTime)
    FWaitGameTime += FHost.FrameTime();
  for (; FNext < FCommands.size(); ++FNext) {
    const TScriptCommand& command = FCommands[FNext];
    if (!IsWait(command.Op)) {
      Execute(command, events);
      // The picture is taken when the frame is drawn: what follows waits for
      // the next frame, so the screenshot shows the game as the lines before
      // it left it.
      if (command.Op == TScriptOp::Screenshot) {
        ++FNext;
        return;
      }
      if (FStopped)
        return; // a controller line failed
      // A controller plugged in or out is seen by the game in its next
      // poll of SDL's queue, before this script's.
      if (command.Op == TScriptOp::Pad &&
          (command.PadOp == TPadOp::Added || command.PadOp == TPadOp::Removed)) {
        ++FNext;
        return;
      }
      continue;
    }
    // FWaiting carries over between polls, so the same wait keeps its start times until it is met.
    if (!FWaiting) {
      FWaiting = true;
      FWaitGameTime = 0;
      FWaitRealStart = FHost.RealNow();
    }
    if (!WaitDone(command)) {
      // The limit is in real seconds: FTimeout, plus a plain wait's own length. After "timeout
      // 10", "wait 5" fails once 15 real seconds pass without 5 seconds of game time.
      if (FHost.RealNow() - FWaitRealStart > WaitLimit(command))
        Fail("line " + std::to_string(command.Line) + ": \"" + command.Source +
             "\" still waiting after " + FormatShortest(WaitLimit(command)) + " s");
      return;
    }
    // The wait is met; the next command runs in the same poll.
    FWaiting = false;
  }
  // Running off the end stops the script without quitting the game.
  FLog.Info("TInputScript: finished");
  Stop();
}

bool TInputScript::WaitDone(const TScriptCommand& command) {
  switch (command.Op) {
  case TScriptOp::WaitScreen: {
    std::string screen = FHost.CurrentScreen ? FHost.CurrentScreen() : std::string();
    // The screen must match by name, ignoring ASCII case, with no fade running.
    bool fading = FHost.Fading && FHost.Fading();
    return !fading && EqualsIgnoreAsciiCase(screen, command.Text);
  }
  // FWatch exists whenever the script has a wait-log, and Poll returns before reaching here once
  // Stop has cleared it.
  case TScriptOp::WaitLog: return FWatch->Take(command.Text);
  case TScriptOp::Wait: return FWaitGameTime >= command.Seconds;
  default: return true;
  }
}

double TInputScript::WaitLimit(const TScriptCommand& command) const {
  return FTimeout + (command.Op == TScriptOp::Wait ? command.Seconds : 0);
}

void TInputScript::Execute(const TScriptCommand& command, std::vector<TInputEvent>& events) {
  // A wait-log after this looks only at what the game writes from now on.
  if (FWatch && command.Op != TScriptOp::Timeout)
    FWatch->Clear();
  switch (command.Op) {
  // Count copies of the same event: "key down x3" appends three presses.
  case TScriptOp::Key: events.insert(events.end(), command.Count, command.Event); break;
  case TScriptOp::Text:
    for (char32_t character : command.Typed)
      events.push_back(TypedCharacter(character));
    break;
  // The screenshot goes through the event stream as Print, so Dispatch's screenshot path takes it.
  case TScriptOp::Screenshot: events.push_back(TInputEvent{.Key = keys::Print}); break;
  case TScriptOp::Quit: events.push_back(TInputEvent{.Kind = TInputKind::Quit}); break;
  // The new limit applies to the waits that follow.
  case TScriptOp::Timeout: FTimeout = command.Seconds; break;
  case TScriptOp::Pad: ExecutePad(command); break;
  default: break;
  }
}

void TInputScript::ExecutePad(const TScriptCommand& command) {
  // Without a simulated controller any pad line fails and ends the game.
  if (!FHost.Pad)
    return Fail("line " + std::to_string(command.Line) + ": \"" + command.Source +
                "\": this game cannot simulate a controller");
  TScriptPad& pad = *FHost.Pad;
  std::string error;
  switch (command.PadOp) {
  case TPadOp::Added: error = pad.Attach(); break;
  case TPadOp::Removed: error = pad.Detach(); break;
  case TPadOp::Button:
    // Each repeat is a press then a release; the first error stops the rest.
    for (int32_t i = 0; i < command.Count && error.empty(); ++i) {
      error = pad.Button(command.Button, true);
      if (error.empty())
        error = pad.Button(command.Button, false);
    }
    break;
  case TPadOp::Press:
  case TPadOp::Release: error = pad.Button(command.Button, command.PadOp == TPadOp::Press); break;
  case TPadOp::Axis: error = pad.Axis(command.Axis, command.Value); break;
  }
  if (!error.empty())
    Fail("line " + std::to_string(command.Line) + ": \"" + command.Source + "\": " + error);
}

void TInputScript::Fail(const std::string& message) {
  // The failure is logged and the script stopped before the quit callback runs, so nothing more is
  // played.
  FLog.Error("TInputScript: " + message + "; ending the game");
  FFailed = true;
  Stop();
  if (FQuit)
    FQuit();
}

void TInputScript::Stop() {
  FStopped = true;
  FWaiting = false;
  // The observer is removed before the watch is dropped, so no line is added after Stop.
  if (FWatch) {
    FLog.SetLineObserver(nullptr);
    FWatch.reset();
  }
}

std::unique_ptr<TEventSource>
MakeInputScriptFromEnvironment(TInputScriptHost host, std::function<void()> quit, TLog& log) {
  const char* fileName = std::getenv("VX_INPUT_SCRIPT");
  // An unset or empty variable means no script, and no event source is added.
  if (!fileName || !*fileName)
    return nullptr;
  log.Info(std::string("TInputScript: keys from ") + fileName);
  return TInputScript::FromFile(fileName, std::move(host), std::move(quit), log);
}

} // namespace vx
