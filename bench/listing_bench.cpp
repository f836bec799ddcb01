// Opening large listings in their tree viewers, offscreen:
//
//   listing_bench [--sources N] [--items M] [--runs R] [--busy B] [--no-large]
//   listing_bench --open defi|specs|post FILE     (one open, as each run does it)
//   listing_bench --regroup FILE R                (the regroupings, R times each)
//
// Three listings of about 50 MB are made (N sources, 2,000 by default): a
// deficiency listing with M items per source (100 by default), a module
// specification listing and a joined post-documentation listing; and the
// same three with 4N sources, about 200 MB (left out with --no-large).
//
// The opens are timed twice: at the machine's own load, and then at a high
// load this benchmark makes itself, B threads that keep a processor each
// busy (half the processors by default; --busy 0 leaves that part out).
// 1. Each listing is opened in its tab on a shown window (the deficiency
//    tab then grouped by source, as the tabs do), each run a fresh process,
//    alternated over the kinds and sizes R times (11 by default: the opens
//    take a tenth of a second, and fewer runs leave the medians to chance). A 1 ms
//    timer runs from before the open until the tree is whole (the listing
//    read and parsed, the tree's first level filled); the longest gap
//    between two of its ticks is the longest pause of the event loop, and
//    the time until the tree is whole is the open time. Every run must show
//    the listing's sources and items (sections, structures).
//    Targets: no pause over 100 ms (each tab and size: the median of its
//    runs' longest, the worst beside it; judged at the machine's own load,
//    shown at the high load), and the open time linear at both loads (the
//    200 MB median within 4.4x the 50 MB median), the growth of the three
//    tabs at the two loads printed side by side.
// 2. The 50 MB deficiency open against `grep -c -E '^\| (PROB|DEFI|WARN)'`
//    counting the same items, also a fresh process, alternated with the
//    opens. Target: within 12x of grep (ratio of medians; judged at the
//    machine's own load, shown at the high load).
// 3. In one process, each of the three regroupings of the 50 MB deficiency
//    tab, R times, at the machine's own load. Target: under 0.5 s each
//    (median).
// Each target is judged with the load average beside it, right after the
// runs it judges. The files go to a fresh folder under $TMPDIR (or /tmp),
// removed afterwards.
#include "BenchSupport.h"
#include "BenchVerdict.h"
#include "DefiFrame.h"
#include "FirstPaint.h"
#include "Forms.h"
#include "MyStatusBar.h"
#include "ProjectContext.h"
#include "ResultTabRules.h"
#include "SpecsFrame.h"
#include "SpecsFrameObj.h"
#include "StallClock.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace pem;

namespace {

using namespace bench;

constexpr double kGrowthGoal = 4.4; // the open time at x4 size

void Put(std::ofstream& out, std::string line) {
    line.resize(119, ' ');
    line += "|\r\n";
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void MakeDefiListing(const std::string& file, int sources, int items) {
    std::ofstream out(file, std::ios::binary);
    static const char* const kinds[] = {"PROB", "DEFI", "WARN"};
    char buf[200];
    for (int s = 0; s < sources; ++s) {
        std::snprintf(buf, sizeof buf, "|   SOURCE: COMP\\src%05d.c%40sPAGE: 1", s, "");
        Put(out, buf);
        for (int i = 0; i < items; ++i) {
            std::snprintf(buf, sizeof buf, "| %s | %02d Rule number %d of the checks", kinds[(s + i) % 3],
                          (s * 7 + i) % 50, (s * 7 + i) % 50);
            Put(out, buf);
            std::snprintf(buf, sizeof buf, "|%6d |     MOVE WS-AMOUNT-%05d TO WS-TOTAL-%05d.", 10 + i * 3, i, s);
            Put(out, buf);
        }
        std::snprintf(buf, sizeof buf, "|   Number of major Rule Violations = %5d", items / 3);
        Put(out, buf);
        for (int k = 0; k < 9; ++k) {
            std::snprintf(buf, sizeof buf, "|   Counter %d = %5d", k, k * s % 1000);
            Put(out, buf);
        }
    }
}

void MakeSpecsListing(const std::string& file, int sources) {
    std::ofstream out(file, std::ios::binary);
    const std::string border = "+" + std::string(118, '-') + "+\r\n";
    static const char* const titles[] = {"INCLUDES", "FUNCTION REFERENCES", "METHODS/PROCEDURES", "DATA ATTRIBUTES",
                                         "TEST CASES"};
    char buf[200];
    for (int s = 0; s < sources; ++s) {
        out << border;
        Put(out, "|          P E M A R I S   M O D U L E   S P E C I F I C A T I O N");
        for (int k = 0; k < 5; ++k) Put(out, "| HEADER LINE");
        std::snprintf(buf, sizeof buf, "|   SOURCE NAME: COMP\\src%05d.c   DATE: 2024-01-01", s);
        Put(out, buf);
        for (const char* t : titles) {
            out << border;
            Put(out, std::string("|        ") + t);
            out << border;
            for (int l = 0; l < 37; ++l) {
                if (l % 4 == 0)
                    Put(out, "|      :+------------------------------");
                else {
                    std::snprintf(buf, sizeof buf, "| %5d:call_function_%04d(argument_%d);", l * 5 + 1, l, s);
                    Put(out, buf);
                }
            }
        }
    }
}

// A joined post-documentation listing: per source its five structures, each
// with a header, a description, a column header and boxed entries.
void MakePostDocListing(const std::string& file, int sources) {
    std::ofstream out(file, std::ios::binary);
    const std::string box = "+" + std::string(118, '-') + "+";
    static const char* const titles[] = {"Interface  Structure", "Procedural Structure", "Decisional Structure",
                                         "Data Flow  Structure", "Used Data  Structure"};
    char buf[200];
    for (int s = 0; s < sources; ++s) {
        for (int k = 0; k < 5; ++k) {
            std::snprintf(buf, sizeof buf, "/ Post Documentation of Program: COMP\\SRC%05d.cbl    Date: 2024-01-01",
                          s);
            Put(out, buf);
            Put(out, "");
            std::snprintf(buf, sizeof buf, "| %s SRC%05d.cbl: page 1", titles[k], s);
            Put(out, buf);
            Put(out, "| What the structure shows of the program.");
            out << box << "\r\n";
            Put(out, "|Line | Paragraph   | Statement");
            out << box << "\r\n";
            for (int e = 0; e < 20; ++e) {
                out << box << "\r\n";
                if (k == 2)
                    std::snprintf(buf, sizeof buf, "  %d %5d IF-%05d AMOUNT-%05d > %d", e % 4, 100 + e * 10, e, s, e);
                else
                    std::snprintf(buf, sizeof buf, "| %5d    PARA-%05d PERFORM STEP-%05d OF SOURCE %05d", 100 + e * 10,
                                  e, e + 1, s);
                Put(out, buf);
            }
            out << box << "\r\n";
        }
    }
}

// ---- the child modes

class Context : public IProjectContext {
public:
    TMyStatusBar* bar = nullptr;
    std::string lang = "JAV";
    TFontSpec font{"Lucida Console", 1, 8, -11};
    std::string OutputDirectory() override { return "/nowhere"; }
    std::string ProjectLanguageCode() override { return lang; }
    bool ProjectLanguageInList(const std::string& list) override { return LanguageInList(lang, list); }
    int ProjectProductKind() override { return 0; }
    int ProjectRunMode() override { return 1; }
    std::string ProjectSystemName() override { return "PAY"; }
    std::string ProjectTestToolLog() override { return ""; }
    int ProjectFileViewStyle() override { return 1; }
    TFontSpec& ProjectViewerFont() override { return font; }
    std::string ProjectEditorProgram() override { return ""; }
    TMyStatusBar* ProjectStatusBar() override { return bar; }
};

// A window with a page control, as the main window holds the tabs.
struct Window {
    Window(int argc, char** argv) : argc_(argc), app(Offscreen(argc_), argv), window("frmBench") {
        window.resize(1000, 700);
        ctx.bar = new TMyStatusBar(&window, &window, "MyStB");
        window.setStatusBar(ctx.bar);
        pages = new TPageControl(&window, window.Client(), "PageControlEditor");
        window.show();
        QApplication::processEvents();
    }
    TTabSheet* NewTab() {
        auto* tab = new TTabSheet(&window, pages, "tsv0", "listing");
        pages->SetActivePage(tab);
        return tab;
    }
    static void WaitForPaint(QWidget* w) {
        FirstPaint probe;
        w->installEventFilter(&probe);
        while (!probe.painted) QApplication::processEvents(QEventLoop::AllEvents, 50);
        w->removeEventFilter(&probe);
    }
    static int& Offscreen(int& argc) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return argc;
    }
    int argc_;
    QApplication app;
    TForm window;
    Context ctx;
    TPageControl* pages = nullptr;
};

// Opens the listing in a tab of its kind from an event-loop turn and serves
// the loop until the tree is whole; prints the time to that, the longest
// gap between two ticks of a 1 ms timer meanwhile, the tree's first level
// and the listing's items (sections, structures).
int OpenMode(int argc, char** argv, const std::string& kind, const std::string& file) {
    Window w(argc, argv);
    if (kind == "post") w.ctx.lang = "COB";
    TListingTreeFrame* frame = nullptr;
    size_t items = 0;
    qint64 whole = -1;
    QEventLoop loop;
    StallClock clock([&](qint64 t) {
        if (frame && !frame->Loading() && whole < 0) {
            whole = t;
            loop.quit();
        }
    });
    QTimer::singleShot(0, [&] {
        clock.Start();
        TTabSheet* tab = w.NewTab();
        const TFrameCreateArgs args{tab, tab, &w.ctx.font, file, &w.ctx};
        if (kind == "defi") {
            auto* defi = TFrameDefi::CreateForFile(args);
            defi->GroupDefisBySource();
            frame = defi;
        } else if (kind == "specs") {
            frame = TFrameSpecsObj::CreateForFile(args);
        } else {
            frame = TFrameSpecs::CreateForFile(args);
        }
    });
    loop.exec();
    if (auto* defi = dynamic_cast<TFrameDefi*>(frame)) items = defi->Listing.items.size();
    if (auto* specs = dynamic_cast<TFrameSpecsObj*>(frame)) items = specs->Listing.descriptors.size();
    if (auto* post = dynamic_cast<TFrameSpecs*>(frame)) items = post->Listing.descriptors.size();
    std::printf("%.6f %.6f %d %zu\n", static_cast<double>(whole) / 1e9, static_cast<double>(clock.LongestGap()) / 1e9,
                frame->TreeView1->topLevelItemCount(), items);
    return 0;
}

int RegroupMode(int argc, char** argv, const std::string& file, int runs) {
    Window w(argc, argv);
    TTabSheet* tab = w.NewTab();
    auto* frame = TFrameDefi::CreateForFile({tab, tab, &w.ctx.font, file, &w.ctx});
    frame->GroupDefisBySource();
    frame->FinishLoad();
    QApplication::processEvents();
    const struct {
        const char* name;
        void (TFrameDefi::*group)();
    } groupings[] = {{"by source", &TFrameDefi::GroupDefisBySource},
                     {"by level", &TFrameDefi::GroupDefisByLevel},
                     {"by rule", &TFrameDefi::GroupDefisByRuleName}};
    for (const auto& g : groupings) {
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            const auto start = Clock::now();
            (frame->*g.group)();
            frame->FinishLoad();
            Window::WaitForPaint(frame->TreeView1->viewport());
            times.push_back(Since(start));
        }
        const Stats s = Summary(times);
        std::printf("%s|%.6f|%.6f|%.6f|%d\n", g.name, s.min, s.median, s.max, frame->TreeView1->topLevelItemCount());
    }
    return 0;
}

// One tab kind at one size: its file and what each run must show.
struct Case {
    const char* kind;  // the child mode's name
    const char* title; // as the lines print it
    int size;          // 50 or 200 (MB)
    std::string file;
    int tops = 0;
    size_t items = 0;
};

// A load made in this process: threads that keep a processor each busy
// until the object goes.
class BusyThreads {
public:
    explicit BusyThreads(int n) {
        for (int i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!stop_.load(std::memory_order_relaxed)) spin = spin + 1;
            });
    }
    ~BusyThreads() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// The opens at one load: per case its runs' times and longest pauses, grep's
// times, and the one-minute load average taken after each round.
struct LoadPhase {
    int busy = 0; // threads made busy
    std::vector<std::vector<double>> times, gaps;
    std::vector<double> grepTimes, loads;
    const char* Name() const { return busy ? "high load" : "own load"; }
    std::string Condition() const {
        return busy ? std::to_string(busy) + " busy threads" : std::string("no busy thread");
    }
    double Growth(size_t small, size_t big) const { return Summary(times[big]).median / Summary(times[small]).median; }
    double MeanLoad() const {
        double sum = 0;
        for (double l : loads) sum += l;
        return loads.empty() ? 0 : sum / static_cast<double>(loads.size());
    }
};

double OneMinuteLoad() {
    double l[1] = {0};
    return ::getloadavg(l, 1) == 1 ? l[0] : 0;
}

// Opens every case R times, alternated, each run's result checked, and
// grep's count beside them; false when a run showed the wrong result.
bool RunOpens(const std::string& self, const std::vector<Case>& cases, int runs, const std::string& result,
              LoadPhase& phase) {
    const std::vector<std::string> grep = {"grep", "-c", "-E", "^\\| (PROB|DEFI|WARN)", cases.front().file};
    phase.times.assign(cases.size(), {});
    phase.gaps.assign(cases.size(), {});
    for (int r = 0; r < runs; ++r) {
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& c = cases[k];
            RunTimed({self, "--open", c.kind, c.file}, result);
            double t = 0, gap = 0;
            int tops = 0;
            size_t shown = 0;
            if (std::sscanf(Slurp(result).c_str(), "%lf %lf %d %zu", &t, &gap, &tops, &shown) != 4 ||
                tops != c.tops || shown != c.items) {
                std::fprintf(stderr, "the %s tab of %d MB shows %d sources and %zu items, not %d and %zu\n", c.title,
                             c.size, tops, shown, c.tops, c.items);
                return false;
            }
            phase.times[k].push_back(t);
            phase.gaps[k].push_back(gap);
        }
        phase.grepTimes.push_back(RunTimed(grep, result, 1)); // grep -c exits 1 when it counts nothing
        if (std::strtoul(Slurp(result).c_str(), nullptr, 10) != cases.front().items) {
            std::fprintf(stderr, "grep counted %s items\n", Slurp(result).c_str());
            return false;
        }
        phase.loads.push_back(OneMinuteLoad());
    }
    return true;
}

// The phase's figures, and its verdicts: the pauses and grep's ratio judged
// at the machine's own load only, the growth at both.
bool JudgePhase(const std::vector<Case>& cases, int runs, bool large, const LoadPhase& phase) {
    std::printf("%d runs of each open at %s (%s; load average over the runs %.2f), alternated, each a fresh "
                "process:\n",
                runs, phase.Name(), phase.Condition().c_str(), phase.MeanLoad());
    for (size_t k = 0; k < cases.size(); ++k) {
        const Stats t = Summary(phase.times[k]), g = Summary(phase.gaps[k]);
        std::printf("  %-21s %3d MB  open until the tree is whole: min %.3f  median %.3f  max %.3f s;"
                    "  longest pause: min %.0f  median %.0f  max %.0f ms\n",
                    cases[k].title, cases[k].size, t.min, t.median, t.max, g.min * 1000, g.median * 1000,
                    g.max * 1000);
    }
    const Stats gr = Summary(phase.grepTimes);
    std::printf("  grep -c, 50 MB deficiency listing: min %.3f  median %.3f  max %.3f s\n", gr.min, gr.median,
                gr.max);
    const bool judged = phase.busy == 0;
    bool met = true;
    for (size_t k = 0; k < cases.size(); ++k) {
        char what[200];
        std::snprintf(what, sizeof what,
                      "longest event-loop pause, %s tab, %d MB, %s (median of runs; worst %.0f ms)", cases[k].title,
                      cases[k].size, phase.Name(), Summary(phase.gaps[k]).max * 1000);
        if (judged)
            met &= JudgeFigure(what, Summary(phase.gaps[k]).median * 1000, " ms", 100);
        else
            ShowFigure(what, Summary(phase.gaps[k]).median * 1000, " ms");
    }
    if (large) {
        for (size_t k = 0; k < 3; ++k) {
            char what[200];
            std::snprintf(what, sizeof what,
                          "open time growth, %s tab, 200 MB over 50 MB (x4 size), medians, %s (%s)", cases[k].title,
                          phase.Name(), phase.Condition().c_str());
            met &= JudgeFigure(what, phase.Growth(k, k + 3), "x", kGrowthGoal);
        }
    }
    char what[160];
    std::snprintf(what, sizeof what, "deficiency tab 50 MB, open time over grep -c, ratio of medians, %s",
                  phase.Name());
    const double ratio = Summary(phase.times.front()).median / gr.median;
    if (judged)
        met &= JudgeFigure(what, ratio, "x", 12);
    else
        ShowFigure(what, ratio, "x");
    return met;
}

// The growth of the three tabs at the two loads, side by side.
void PrintGrowthSideBySide(const std::vector<Case>& cases, const std::vector<LoadPhase>& phases) {
    std::printf("open time growth, 200 MB over 50 MB (x4 size), medians (goal <= %sx each):\n",
                FigureText(kGrowthGoal).c_str());
    std::printf("  %-24s", "");
    for (const LoadPhase& p : phases) std::printf("  %-30s", (std::string(p.Name()) + ", " + p.Condition()).c_str());
    std::printf("\n  %-24s", "load average over runs");
    for (const LoadPhase& p : phases) std::printf("  %-30.2f", p.MeanLoad());
    std::printf("\n");
    for (size_t k = 0; k < 3; ++k) {
        std::printf("  %-24s", cases[k].title);
        for (const LoadPhase& p : phases) {
            const double g = p.Growth(k, k + 3);
            std::printf("  %-30s", (FigureText(g) + "x " + MetText(g <= kGrowthGoal)).c_str());
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    int sources = 2000, items = 100, runs = 11;
    int busy = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2);
    bool large = true;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--no-large"))
            large = false;
        else if (more && !std::strcmp(argv[i], "--sources"))
            sources = std::max(1, std::atoi(argv[++i]));
        else if (more && !std::strcmp(argv[i], "--items"))
            items = std::max(1, std::atoi(argv[++i]));
        else if (more && !std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[++i]));
        else if (more && !std::strcmp(argv[i], "--busy"))
            busy = std::max(0, std::atoi(argv[++i]));
        else if (i + 2 < argc && !std::strcmp(argv[i], "--open"))
            return OpenMode(argc, argv, argv[i + 1], argv[i + 2]);
        else if (more && !std::strcmp(argv[i], "--regroup"))
            return RegroupMode(argc, argv, argv[i + 1], i + 2 < argc ? std::max(1, std::atoi(argv[i + 2])) : 3);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/listing_bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) return 2;
    const fs::path dir = tmpl;
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string result = (dir / "result.txt").string();

    std::vector<Case> cases;
    for (const int scale : large ? std::vector<int>{1, 4} : std::vector<int>{1}) {
        const int n = sources * scale;
        const std::string tag = std::to_string(50 * scale);
        Case defi{"defi", "deficiency", 50 * scale, (dir / ("defi" + tag + ".def")).string(), n,
                  static_cast<size_t>(n) * static_cast<size_t>(items)};
        Case specs{"specs", "module specification", 50 * scale, (dir / ("specs" + tag + ".JAV")).string(), n,
                   static_cast<size_t>(n) * 5};
        Case post{"post", "post-documentation", 50 * scale, (dir / ("post" + tag + ".COB")).string(), n,
                  static_cast<size_t>(n) * 5};
        MakeDefiListing(defi.file, n, items);
        MakeSpecsListing(specs.file, n);
        MakePostDocListing(post.file, n);
        for (Case* c : {&defi, &specs, &post}) {
            std::printf("%s listing: %d sources, %.1f MB\n", c->title, n,
                        static_cast<double>(fs::file_size(c->file)) / 1e6);
            cases.push_back(std::move(*c));
        }
    }
    std::fflush(stdout);

    // 1. and 2. The opens, alternated over kinds and sizes, with grep: at
    // the machine's own load, then with threads made busy.
    std::vector<LoadPhase> phases(busy > 0 ? 2 : 1);
    if (busy > 0) phases[1].busy = busy;
    bool met = true;
    for (LoadPhase& phase : phases) {
        {
            const std::unique_ptr<BusyThreads> load = phase.busy ? std::make_unique<BusyThreads>(phase.busy) : nullptr;
            if (!RunOpens(self, cases, runs, result, phase)) {
                fs::remove_all(dir);
                return 1;
            }
        }
        met &= JudgePhase(cases, runs, large, phase);
        std::fflush(stdout);
    }
    if (large) PrintGrowthSideBySide(cases, phases);

    // 3. The regroupings.
    RunTimed({self, "--regroup", cases.front().file, std::to_string(runs)}, result);
    std::ifstream lines(result);
    for (std::string line; std::getline(lines, line);) {
        char name[32] = {};
        double mn = 0, median = 0, mx = 0;
        int tops = 0;
        if (std::sscanf(line.c_str(), "%31[^|]|%lf|%lf|%lf|%d", name, &mn, &median, &mx, &tops) != 5) continue;
        std::printf("  regroup %-9s: min %.3f  median %.3f  max %.3f s, %d top nodes\n", name, mn, median, mx, tops);
        const std::string what = std::string("deficiency tab 50 MB, regroup ") + name + ", median";
        met &= JudgeFigure(what.c_str(), median, " s", 0.5);
    }
    fs::remove_all(dir);
    return met ? 0 : 3;
}
