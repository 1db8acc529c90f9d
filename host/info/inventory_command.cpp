// "tavilon-info inventory SOURCE...": every capture folder under the sources replayed,
// each in a run of this program of its own (the plug-in holds state for its whole
// library, so that one replay can never see another's or take another down), as many at
// once as the machine has processors; the trees written as CSV rows, one JSON document, a
// page, or into a database.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "host/info/commands.h"
#include "host/info/html_report.h"
#include "host/info/inventory.h"
#include "host/info/inventory_db.h"
#include "host/info/platform.h"
#include "host/info/sources.h"
#include "host/lib/host_files.h"
#include "host/lib/input_file.h"

namespace {

// Filled by the command line's parser; RunInventory only reads it.
struct InventoryOptions {
  std::vector<std::string> sources;
  std::string columns;
  bool excel = false;
  std::string db;
  int jobs = 0;  // 0: one per processor
  bool timing = false;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A folder of its own for the runs' outputs, removed with everything in it at the end.
class WorkFolder {
 public:
  // Must succeed before File is used, as the file names are built on path_.
  bool Make(std::string* error) {
    const std::string base = TemporaryFolder();
    if (base.empty()) {
      *error = "no folder for temporary files";
      return false;
    }
    // The clock's count keeps runs apart; if a folder still cannot be made, the attempt number
    // changes the name, up to 100 times.
    const auto stamp = Clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string candidate = JoinInfoPath(
          base, "tavilon-inventory-" + std::to_string(stamp) + "-" + std::to_string(attempt));
      if (MakeFolder(candidate)) {
        path_ = candidate;
        return true;
      }
    }
    *error = base + ": cannot make a folder for temporary files";
    return false;
  }
  ~WorkFolder() {
    // path_ is empty when Make was not called or failed; nothing is removed then.
    if (!path_.empty()) RemoveTree(path_);
  }
  // The capture's index makes the names unique among the runs: capture 3 writes 3.json and 3.err.
  std::string File(size_t index, const char* suffix) const {
    return JoinInfoPath(path_, std::to_string(index) + suffix);
  }

 private:
  std::string path_;
};

// What a run wrote: its tree or its messages, never read past 1 GiB.
bool ReadWhole(const std::string& path, std::string* bytes) {
  std::string error;
  return ReadInputFile(path, bytes, &error, size_t{1} << 30);
}

// The lines of a run's standard error, without the program's "tavilon-info: ".
std::vector<std::string> ErrorLines(const std::string& path) {
  std::string text;
  ReadWhole(path, &text);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::string prefix = "tavilon-info: ";
    // Removed before the next test, so that the usage hint is recognised with or without the
    // prefix.
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    // The hint and blank lines are dropped because the caller shows the last line as the reason a
    // capture was skipped.
    if (line.rfind("Try 'tavilon-info", 0) == 0 || line.empty()) continue;
    lines.push_back(line);
  }
  return lines;
}

// The progress bar on standard error (only when it is a terminal).
class Progress {
 public:
  // A total of 0 turns the bar off, which also keeps Update from dividing by zero.
  Progress(size_t total, bool shown) : total_(total), shown_(shown && total > 0) {}
  void Update(size_t done) {
    if (!shown_) return;
    const auto now = Clock::now();
    // Redrawn at most every 100 ms, except that the final count is drawn whatever the time.
    if (done != total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const int width = 40;
    // Multiplied before dividing, as integers: 5 of 8 gives 200 / 8 = 25 marks and 15 blanks.
    const int filled = static_cast<int>(done * width / total_);
    fprintf(stderr, "\r[%s%s] %zu/%zu", std::string(filled, '#').c_str(),
            std::string(width - filled, ' ').c_str(), done, total_);
    fflush(stderr);
    drawn_ = true;
  }
  // Clears the bar's line before a message.
  void Clear() {
    if (!drawn_) return;
    // Seventy blanks cover the bar, which takes 43 columns before its counts; the last return puts
    // the message at the line's start.
    fprintf(stderr, "\r%*s\r", 70, "");
    drawn_ = false;
    // Forgets the last drawing, so that the next Update need not wait out the 100 ms.
    last_ = Clock::time_point();
  }

 private:
  size_t total_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point last_;
};

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  const std::tm* t = std::gmtime(&now);
  // Copied out of the library's shared buffer; if the conversion fails, the zeroed fields are
  // formatted instead.
  if (t) utc = *t;
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Checks the options, opens the database, finds the captures, replays them in parallel child
// processes, ends the transaction and only then writes the output. Wrong usage gives kExitUsage. A
// source with a problem or a skipped capture does not stop the others, but the command then ends
// with kExitUnreadable although its output was written.
int RunInventory(CommandContext& ctx, const InventoryOptions& options,
                 const CLI::App& app) {
  const auto started = Clock::now();
  if (options.sources.empty()) {
    ctx.Say("inventory needs SOURCE, a capture folder or a folder holding them");
    return kExitUsage;
  }
  std::vector<InventoryColumn> columns;
  std::string error;
  if (options.columns.empty()) {
    columns = DefaultColumns();
  } else if (!ParseColumns(options.columns, &columns, &error)) {
    ctx.Say("--columns: " + error);
    return kExitUsage;
  }
  if (options.excel && ctx.common.format != "csv") {
    ctx.Say("--excel applies to --format csv only");
    return kExitUsage;
  }
  // Naming an output file counts as asking for the output, even without --format.
  const bool formatGiven = app.get_option("--format")->count() > 0 ||
                           !ctx.common.outputFile.empty();
  const bool writeFormat = options.db.empty() || formatGiven;

  // Opened before the search and the replays, so that a database that cannot be used ends the
  // command before the long work starts.
  std::unique_ptr<InventoryStore> store;
  if (!options.db.empty()) {
    store = OpenInventoryStore(options.db, columns, &error);
    if (!store) {
      ctx.Say(error);
      return kExitUnreadable;
    }
  }

  std::vector<std::string> problems;
  const std::vector<std::string> captures = FindCaptures(options.sources, &problems);
  // Remembered for the exit status; the captures that were found are still replayed.
  bool skipped = !problems.empty();
  for (const std::string& p : problems) ctx.Say(p);

  const std::string self = SelfPath();
  WorkFolder work;
  if (self.empty()) {
    ctx.Say("cannot tell this program's own file to run the replays");
    return kExitUnreadable;
  }
  if (!work.Make(&error)) {
    ctx.Say(error);
    return kExitUnreadable;
  }
  // Begun after the other preparations, so that their failures return with no transaction open.
  if (store && !store->Begin(&error)) {
    ctx.Say(error);
    return kExitUnreadable;
  }

  // CSV rows need only the column texts; the other formats need the whole trees after the replays,
  // so only for them are the trees kept in memory.
  const bool needTrees = writeFormat && ctx.common.format != "csv";
  // These vectors run parallel to captures. Replays end in any order, but each writes to its
  // capture's index, so the output keeps the order in which FindCaptures listed them.
  std::vector<Machine> machines(captures.size());
  std::vector<std::vector<std::string>> cells(captures.size());
  std::vector<bool> replayed(captures.size(), false);
  // Taken once, so that all the machines of one import carry the same time.
  const std::string importTime = UtcNow();
  size_t jobs = options.jobs > 0 ? static_cast<size_t>(options.jobs)
                                 : ProcessorCount();
  jobs = std::min<size_t>(jobs, 64);  // the most one wait can watch on Windows
  Progress progress(captures.size(), StandardErrorIsTerminal());
  // The handles and, at the same position in runningIndex, the capture each one replays. The two
  // must be changed together.
  std::vector<intptr_t> running;
  std::vector<size_t> runningIndex;
  size_t next = 0, done = 0;
  Clock::duration reading{};  // the runs' outputs read, their trees parsed, their columns
  Clock::duration storing{};  // the database's writes
  bool storeFailed = false;
  // Fills the free places, waits for one run to end, takes in its result and starts over, until no
  // capture is left to start and no run is going. Only this process touches the store, one machine
  // at a time.
  while (next < captures.size() || !running.empty()) {
    while (next < captures.size() && running.size() < jobs) {
      // The child is this same program replaying a single capture: its tree goes to the .json file
      // and its messages to the .err file, both named by the capture's index.
      const std::vector<std::string> arguments{self, "--machine", captures[next], "--format",
                                               "json", "--compact", "-o",
                                               work.File(next, ".json")};
      const intptr_t run = StartProgram(self, arguments, work.File(next, ".err"), &error);
      // Zero means the run did not start. It is counted as done so that the bar can still reach
      // its total.
      if (!run) {
        progress.Clear();
        ctx.Say(captures[next] + ": skipped: " + error);
        skipped = true;
        ++done;
      } else {
        running.push_back(run);
        runningIndex.push_back(next);
      }
      ++next;
    }
    // When the last starts all failed there is nothing to wait for; the loop's condition then ends
    // it.
    if (running.empty()) continue;
    int status = -1;
    const intptr_t ended = WaitForProgram(running, &status);
    if (!ended) {
      ctx.Say("lost track of the replays");
      return kExitUnreadable;
    }
    // Runs end in any order, so the place is looked up by the handle that the wait returned.
    const size_t slot = std::find(running.begin(), running.end(), ended) - running.begin();
    // Read before the erasures below, which shift the later places down by one.
    const size_t i = runningIndex[slot];
    running.erase(running.begin() + slot);
    runningIndex.erase(runningIndex.begin() + slot);
    ++done;
    // Measures all the handling of this result, the database's write included; the timing report
    // subtracts that part.
    const auto writeStart = Clock::now();
    const std::vector<std::string> lines = ErrorLines(work.File(i, ".err"));
    Machine& m = machines[i];
    m.source = captures[i];
    // The status is tested first, so a tree left by a failed replay is not read.
    if (status != kExitOk || !ReadWhole(work.File(i, ".json"), &m.tree)) {
      progress.Clear();
      // The run's last message is taken as the reason; the bare status is shown only when it left
      // none.
      std::string why = lines.empty() ? "the replay ended with status " + std::to_string(status)
                                      : lines.back();
      ctx.Say(captures[i] + ": skipped: " + why);
      skipped = true;
      m.tree.clear();
    } else {
      // A replay that succeeded may still have had something to say; its messages are passed on
      // and the capture is kept.
      for (const std::string& line : lines) {
        progress.Clear();
        ctx.Say(line);
      }
      m.osIdentity = OsIdentityOf(JoinInfoPath(captures[i], kCaptureOsIdentity));
      // With exceptions turned off, text that cannot be parsed gives a discarded value, which the
      // is_object test refuses. The items point into this tree, so it must live until Put has
      // returned.
      const nlohmann::json tree = nlohmann::json::parse(m.tree, nullptr, false);
      if (!tree.is_object()) {
        progress.Clear();
        ctx.Say(captures[i] + ": skipped: the replay's JSON cannot be read");
        skipped = true;
      } else {
        // Set only once the tree is known to be readable; the output below takes just the captures
        // marked here.
        replayed[i] = true;
        const std::vector<FlatItem> items = FlattenTree(tree);
        for (const InventoryColumn& c : columns) cells[i].push_back(ColumnText(c, m, items));
        // After a first failed write nothing more is put into the store, since the transaction
        // will be rolled back.
        if (store && !storeFailed) {
          // Lets Put recognise a source whose content is already stored and leave it as it is.
          m.contentHash = CaptureContentHash(captures[i]);
          bool changed = false;
          const auto putStart = Clock::now();
          const bool put = store->Put(m, items, importTime, &changed, &error);
          storing += Clock::now() - putStart;
          if (!put) {
            progress.Clear();
            ctx.Say(error);
            storeFailed = true;
          }
        }
      }
      // Swapping with an empty string gives the memory back, which clear() need not do; with a
      // large fleet the trees would otherwise add up.
      if (!needTrees) std::string().swap(m.tree);
    }
    // Removed at once rather than with the folder, so that the disk space in use does not grow
    // with the number of captures.
    RemoveFile(work.File(i, ".json"));
    RemoveFile(work.File(i, ".err"));
    reading += Clock::now() - writeStart;
    progress.Update(done);
  }
  progress.Clear();
  // Commits only if no Put failed; otherwise the whole import is rolled back. Skipped captures do
  // not prevent the commit.
  if (store && !store->End(!storeFailed, &error)) {
    ctx.Say(error);
    storeFailed = true;
  }
  // Returns before any output is written, so that a failed import leaves no CSV, JSON or page that
  // looks like a finished one.
  if (storeFailed) return kExitUnreadable;
  const auto replaysEnded = Clock::now();

  int status = kExitOk;
  if (writeFormat) {
    status = ctx.WithOutput([&]() {
      std::string out;
      if (ctx.common.format == "csv") {
        // Must come before the header, as a byte-order mark counts only at the very start of the
        // file.
        if (options.excel) out += "\xEF\xBB\xBF";
        std::vector<std::string> header;
        for (const InventoryColumn& c : columns) header.push_back(c.path);
        out += CsvRecord(header);
        // Captures that were skipped get no row, not an empty one.
        for (size_t i = 0; i < captures.size(); ++i)
          if (replayed[i]) out += CsvRecord(cells[i]);
        return ctx.out.Write(out) ? kExitOk : kExitUnreadable;
      }
      if (ctx.common.format == "html") {
        std::vector<std::string> header;
        for (const InventoryColumn& c : columns) header.push_back(c.path);
        // The rows hold pointers to the trees in machines, which is not resized after its
        // creation, so they stay valid while the page is made.
        std::vector<FleetPageMachine> rows;
        for (size_t i = 0; i < captures.size(); ++i)
          if (replayed[i]) rows.push_back(FleetPageMachine{cells[i], &machines[i].tree});
        return ctx.out.Write(FleetPage(header, rows)) ? kExitOk : kExitUnreadable;
      }
      // The trees go in as the replays wrote them; only the document around them is made
      // here, in the same style.
      const bool pretty = ctx.common.JsonStyleOf().pretty;
      // The ordered type keeps the members as inserted, so the schema's name comes first and the
      // trees keep their replays' order.
      nlohmann::ordered_json document = {{"schema", JsonSchemaName("inventory")},
                                         {"machines", nlohmann::ordered_json::array()}};
      for (size_t i = 0; i < captures.size(); ++i) {
        if (!replayed[i]) continue;
        // Parsed without a guard, because only trees that already parsed as objects during the
        // replays are marked as replayed.
        document["machines"].push_back(
            {{"source", machines[i].source}, {"tree", nlohmann::ordered_json::parse(machines[i].tree)}});
        // Each text is freed once its parsed form is in the document, so that the whole fleet is
        // not held in both forms.
        std::string().swap(machines[i].tree);
      }
      // An indent of -1 writes everything on one line. The replace handler puts a replacement
      // character where a string is not valid UTF-8, as a folder's name on Linux may be; the
      // default would throw.
      out = document.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
      out += '\n';
      return ctx.out.Write(out) ? kExitOk : kExitUnreadable;
    });
  }
  if (options.timing) {
    const auto ended = Clock::now();
    // The reading and storing times overlap the replays, so the printed figures do not add up to
    // the total. If the handling took 5 s, 2 s of it in the database, 3 s and 2 s are shown.
    const double total = Seconds(ended - started);
    fprintf(stderr,
            "tavilon-info: %zu captures in %.3f s: the replays %.3f s, while they ran this "
            "process read their trees and made the columns in %.3f s and wrote the database "
            "in %.3f s; the output %.3f s\n",
            captures.size(), total, Seconds(replaysEnded - started),
            Seconds(reading - storing), Seconds(storing), Seconds(ended - replaysEnded));
  }
  // A failure to write the output takes precedence over the status for skipped captures.
  if (status != kExitOk) return status;
  return skipped ? kExitUnreadable : kExitOk;
}

}  // namespace

void RegisterInventoryCommand(ToolCli& cli) {
  // Static because the parser fills the options, and the callback reads them, after this function
  // has returned. The callback needs no capture for them and sees the value self is given once Add
  // returns.
  static InventoryOptions options;
  static CLI::App* self = nullptr;
  self = cli.Add("inventory", kSharedFormat | kSharedOutput, {"csv", "json", "html"},
                 [](CommandContext& ctx) { return RunInventory(ctx, options, *self); });
  cli.Needed(self->add_option("SOURCE", options.sources,
                              "a capture folder, or a folder holding capture folders at any "
                              "depth")
                 ->type_name("SOURCE")
                 ->check(NonEmptyValue));
  // Built from the real defaults, so that the help text cannot drift from them.
  std::string defaults;
  for (const InventoryColumn& c : DefaultColumns()) defaults += (defaults.empty() ? "" : ", ") + c.path;
  self->add_option("--columns", options.columns,
                   "the CSV's and the page's columns, comma-separated: key paths of the tree "
                   "(as --value takes them), source (the capture folder) and os (the system "
                   "its os.reg names); default " + defaults)
      ->type_name("LIST")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check(NonEmptyValue);
  self->add_flag("--excel", options.excel,
                 "begin the CSV with a UTF-8 byte-order mark, for spreadsheets that need it");
  self->add_option("--db", options.db,
                   InventoryDatabasesSupported()
                       ? "store the machines in a database: a SQLite file, or a postgresql:// "
                         "address (the CSV, JSON or page is then written only when --format "
                         "or --output is given)"
                       : "store the machines in a database (not in the Windows build)")
      ->type_name("TARGET")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check(NonEmptyValue);
  self->add_option("--jobs", options.jobs,
                   "replays at once (default: one per processor, at most 64)")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check([](const std::string& value) {
        // Two digits at most, so stoi can neither throw nor overflow. "08" is taken as 8, while
        // "0", "-1" and "100" are refused; a jobs value of 0 therefore means that the option was
        // not given.
        bool digits = !value.empty() && value.size() <= 2;
        for (char c : value) digits = digits && c >= '0' && c <= '9';
        const int n = digits ? std::stoi(value) : 0;
        return n >= 1 && n <= 64 ? std::string()
                                 : "must be a whole number from 1 to 64, not \"" + value + "\"";
      });
  self->add_flag("--timing", options.timing,
                 "say on standard error how long the replays and the writing took");
}
