// Loading a metric document from a file with the XML model, against pugixml
// as the reference parser, at 12.5, 50 and 200 MB, with huge pages granted
// and with huge pages disabled.
//
// The document is shaped like the program's metric documents: CR LF line
// ends, entities holding grouped measures whose names are mostly longer
// than a short string's inline room, attributes, an escaped text and an
// element written empty.
//
// Every run is a fresh process that loads the document from disk, walks
// every element it loaded (level, name and value into a checksum) and ends,
// freeing the document the way each side frees one. Runs alternate between
// the sides and the side that goes first swaps every round. The second
// series of runs is made of processes that switch huge pages off for
// themselves (prctl PR_SET_THP_DISABLE) before loading, as on the many
// machines that run without them. For each pair of runs the model's figure
// is divided by pugixml's: the whole process (spawn to exit, measured
// here), the load call alone (measured inside the child) and the peak
// resident memory (the child's maximum resident set). Each ratio is the
// median over the pairs, shown with min and max, and judged at every size
// and in both series: whole process <= 1.5x, load call <= 1.7x, peak
// memory <= 1.3x.
// Linearity, per series: the model's figure per megabyte at the largest
// size against the smallest, for the load call's wall time, its processor
// time in the program and the whole process's wall time: each <= 1.25
// (1.00 is exactly linear).
// Before the timed runs, one untimed run per side and size hashes everything
// it loaded (elements in document order with level, name, attributes and
// text), and both sides must agree; every timed run must give the same
// element count and walk checksum on both sides.
// Shown as information, not judged: the load call's processor time, both
// sides loading the file again and again in one process ("load again"),
// and the model's look-ups, walk and writer at 50 MB.
//   xml_bench [runs per side (7, at least 5)] [megabytes ... (12.5 50 200)]
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "BenchVerdict.h"
#include "StringList.h"
#include "TessalyXML.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string EntityName(int k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "module_%06d", k);
    return buf;
}

// A metric document: declaration, type comment, root, the empty METRIC_FILE,
// then METRIC_ENTITY elements holding measures grouped by kind.
std::string MetricDocument(size_t bytes, int& entities) {
    std::string d;
    d.reserve(bytes + 4096);
    d += "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";
    d += "<!--DOCTYPE CMETRICS SYSTEM \"Cmetrics.xsd\"-->\r\n";
    d += "<CMETRICS>\r\n";
    d += "  <METRIC_FILE Product=\"Bench\" System=\"Generated\" Version=\"1.0\" Date=\"2024-01-01\" "
         "Source=\"xml_bench\"/>\r\n";
    unsigned seed = 12345;
    auto rnd = [&](unsigned mod) {
        seed = seed * 1103515245u + 12345u;
        return std::to_string((seed >> 8) % mod);
    };
    entities = 0;
    while (d.size() < bytes) {
        const int k = entities++;
        d += "  <METRIC_ENTITY Entity=\"Module\" EName=\"" + EntityName(k) + "\" EType=\"" +
             (k % 3 ? "MO" : "CO") + "\">\r\n";
        d += "    <Quantity_Metrics>\r\n";
        d += "      <Defects Type=\"Self\">\r\n";
        d += "        <Fatal_Self_Defects>" + rnd(10) + "</Fatal_Self_Defects>\r\n";
        d += "        <Major_Self_Defects>" + rnd(20) + "</Major_Self_Defects>\r\n";
        d += "        <Total_Self_Defects>" + rnd(40) + "</Total_Self_Defects>\r\n";
        d += "      </Defects>\r\n";
        d += "      <Lines>" + rnd(5000) + "</Lines>\r\n";
        d += "      <Statements>" + rnd(3000) + "</Statements>\r\n";
        d += "      <Comment_Lines>" + rnd(800) + "</Comment_Lines>\r\n";
        d += "      <Remark></Remark>\r\n";
        d += "      <Notes>R&amp;D &lt;draft&gt; " + rnd(100) + "</Notes>\r\n";
        d += "    </Quantity_Metrics>\r\n";
        d += "    <Complexity_Metrics>\r\n";
        d += "      <McCabe>" + rnd(90) + "</McCabe>\r\n";
        d += "      <Nesting_Depth>" + rnd(12) + "</Nesting_Depth>\r\n";
        d += "      <Halstead_Volume Unit=\"bits\">" + rnd(99999) + ".5</Halstead_Volume>\r\n";
        d += "    </Complexity_Metrics>\r\n";
        d += "    <Quality_Metrics>\r\n";
        d += "      <Maintainability>0." + rnd(100) + "</Maintainability>\r\n";
        d += "      <Comment_Ratio>0." + rnd(100) + "</Comment_Ratio>\r\n";
        d += "    </Quality_Metrics>\r\n";
        d += "  </METRIC_ENTITY>\r\n";
    }
    d += "</CMETRICS>\r\n";
    return d;
}

// ------------------------------------------------------------ what was parsed

// FNV-1a.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    long elements = 0;
    void Add(std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xff) * 1099511628211ull;
    }
    void Add(int level) { h = (h ^ static_cast<unsigned>(level)) * 1099511628211ull; }
    // What the timed runs walk: each element's level, name and value.
    void Element(int level, std::string_view name, std::string_view value) {
        ++elements;
        Add(level);
        Add(name);
        Add(value);
    }
};

// The check: elements in document order with level, name, attributes and
// value.
Digest ModelDigest(const pem::TMyXMLNodeList& l) {
    Digest d;
    for (int i = 0; i < l.Count(); ++i) {
        const pem::TMyXMLNode* n = l.NodeAt(i);
        d.Element(n->Level, n->TagName, n->Value);
        if (auto attrs = n->AttributeValues())
            for (int k = 0; k < attrs->Count(); ++k) d.Add((*attrs)[k]);
    }
    return d;
}

void PugiDigestOf(const pugi::xml_node& e, int level, Digest& d, bool attributes) {
    d.Element(level, e.name(), e.child_value());
    if (attributes)
        for (const pugi::xml_attribute& a : e.attributes()) d.Add(std::string(a.name()) + "=" + a.value());
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) PugiDigestOf(c, level + 1, d, attributes);
}

Digest PugiDigest(const pugi::xml_document& doc, bool attributes) {
    Digest d;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) PugiDigestOf(c, 0, d, attributes);
    return d;
}

// The walk of a timed run.
Digest ModelWalk(const pem::TMyXMLNodeList& l) {
    Digest d;
    for (int i = 0; i < l.Count(); ++i) {
        const pem::TMyXMLNode* n = l.NodeAt(i);
        d.Element(n->Level, n->TagName, n->Value);
    }
    return d;
}

// ------------------------------------------------------------------ children

// What a child prints: the load call's wall seconds, the elements and the
// checksum of what it walked, and the call's processor time in the program
// itself (without the kernel's time for it: mapping and clearing pages).
void PrintLine(double seconds, const Digest& d, double user = 0) {
    std::printf("%.6f %ld %llu %.6f\n", seconds, d.elements, static_cast<unsigned long long>(d.h), user);
    std::fflush(stdout);
}

double UserSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec) + u.ru_utime.tv_usec / 1e6;
}

// The series a child belongs to: "thp" leaves huge pages as the system
// grants them, "nothp" switches them off for this process first.
bool SetSeries(const std::string& series) {
    if (series == "thp") return true;
    if (series == "nothp") return ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0;
    return false;
}

// Loads the file once; "check" hashes what was loaded, "load" times the
// call and walks the elements. The document is freed before the process
// ends, as a program that loads one would.
int LoadChild(const std::string& mode, const std::string& series, const std::string& side, const std::string& file) {
    if (!SetSeries(series)) {
        std::fprintf(stderr, "cannot set the series %s\n", series.c_str());
        return 8;
    }
    const bool check = mode == "check";
    if (side == "pugi") {
        auto doc = std::make_unique<pugi::xml_document>();
        const double u0 = UserSeconds();
        auto t0 = Clock::now();
        pugi::xml_parse_result ok = doc->load_file(file.c_str());
        const double s = Seconds(t0), u = UserSeconds() - u0;
        if (!ok) return 3;
        PrintLine(s, PugiDigest(*doc, check), u);
    } else if (side == "model") {
        const double u0 = UserSeconds();
        auto t0 = Clock::now();
        std::unique_ptr<pem::TMyXMLNodeList> l = pem::TMyXMLNodeList::CreateFromFile(file);
        const double s = Seconds(t0), u = UserSeconds() - u0;
        PrintLine(s, check ? ModelDigest(*l) : ModelWalk(*l), u);
    } else {
        PrintLine(0, Digest{});  // "none": a process that loads nothing
    }
    return 0;
}

void ModelOperations(pem::TMyXMLNodeList& list, int entities);

// Both sides in one process, loading the file again and again, alternated
// after a warm-up load each; each document is freed before the next load.
// With "ops", the model's operations follow.
int RepeatChild(const std::string& file, int runs, bool ops) {
    auto pugiOnce = [&] {
        auto doc = std::make_unique<pugi::xml_document>();
        auto t0 = Clock::now();
        if (!doc->load_file(file.c_str())) std::exit(3);
        return Seconds(t0);
    };
    auto modelOnce = [&] {
        auto t0 = Clock::now();
        auto l = pem::TMyXMLNodeList::CreateFromFile(file);
        return Seconds(t0);
    };
    pugiOnce();
    modelOnce();
    for (int k = 0; k < runs; ++k) {
        double a = 0, b = 0;
        if (k % 2 == 0) {
            a = pugiOnce();
            b = modelOnce();
        } else {
            b = modelOnce();
            a = pugiOnce();
        }
        std::printf("repeat %.6f %.6f\n", a, b);
    }
    if (!ops) return 0;
    auto l = pem::TMyXMLNodeList::CreateFromFile(file);
    int entities = 0;
    for (int i = 0; i < l->Count(); ++i)
        if (l->NodeAt(i)->TagName == "METRIC_ENTITY") ++entities;
    ModelOperations(*l, entities);
    return 0;
}

// Look-ups of every entity, a child and sibling walk and the writer.
void ModelOperations(pem::TMyXMLNodeList& list, int entities) {
    pem::TMyXMLNode* root = list.NodeAt(0);
    long long sum = 0;
    auto t0 = Clock::now();
    for (int k = 0; k < entities; ++k) {
        if (!root->Locate("METRIC_ENTITY", {"Entity", "Module", "EName", EntityName(k)})) std::exit(4);
        if (!list.CurrentNode()->FindChild("McCabe")) std::exit(4);
        sum += list.CurrentNode()->AsInteger();
    }
    const double tLocate = Seconds(t0);

    long long walked = 0;
    t0 = Clock::now();
    if (!root->FindChild("METRIC_ENTITY")) std::exit(4);
    do {
        const int entity = list.CursorIndex;
        if (list.NodeAt(entity)->FindChild("Quantity_Metrics")) {
            do {
                ++walked;
            } while (list.NextSibling());
        }
        list.SetCursor(entity);
    } while (list.NextSibling());
    const double tWalk = Seconds(t0);

    t0 = Clock::now();
    const std::string out = list.AsText(-1, false);
    const double tWrite = Seconds(t0);
    std::printf("ops %d %.6f %lld %.6f %lld %.6f %zu\n", entities, tLocate, sum, tWalk, walked, tWrite, out.size());
    std::fflush(stdout);
}

// ------------------------------------------------------------------- parent

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

struct ChildRun {
    std::string out;
    double wall = 0;    // spawn to exit
    double peakMiB = 0; // the child's maximum resident set
};

// Runs this program with the arguments; what it printed, how long it took
// from spawn to exit and its peak memory.
ChildRun RunChild(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(5);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    const std::string self = SelfPath();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ChildRun r;
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), environ) != 0) std::exit(5);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    char buf[4096];
    for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    r.wall = Seconds(t0);
    r.peakMiB = u.ru_maxrss / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child");
        for (const auto& a : args) std::fprintf(stderr, " %s", a.c_str());
        std::fprintf(stderr, " failed (status %d)\n", status);
        std::exit(6);
    }
    return r;
}

struct Stats {
    double min = 0, median = 0, max = 0;
};

Stats StatsOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    Stats s;
    s.min = v.front();
    s.max = v.back();
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

std::vector<double> PairRatios(const std::vector<double>& model, const std::vector<double>& pugi) {
    std::vector<double> r;
    for (size_t k = 0; k < model.size() && k < pugi.size(); ++k) r.push_back(model[k] / pugi[k]);
    return r;
}

// One side's figures in one series at one size, one entry per run.
struct Side {
    std::vector<double> wall, call, peakMiB;
    std::vector<double> user;  // the load call's processor time in the program
};

struct Series {
    const char* name;   // as the child is told
    const char* label;  // as printed
    Side pugi, model;
};

struct SizeResult {
    double mb = 0;
    int entities = 0;
    long elements = 0;
    Series series[2] = {{"thp", "huge pages granted", {}, {}}, {"nothp", "huge pages disabled", {}, {}}};
    std::vector<double> pugiRepeat, modelRepeat;  // loads repeated in one process
    bool same = true;
};

// Counts the verdicts, so that the last line never calls a run with a
// missed goal "all met".
struct Verdicts {
    int judged = 0, missed = 0;
    void Figure(const std::string& what, double figure, const char* unit, double goal) {
        ++judged;
        if (!JudgeFigure(what.c_str(), figure, unit, goal)) ++missed;
    }
    void Condition(const std::string& what, bool met) {
        ++judged;
        if (!JudgeCondition(what.c_str(), met)) ++missed;
    }
};

void PrintDetail(const char* label, const char* unit, const std::vector<double>& pugi, const std::vector<double>& model) {
    const Stats p = StatsOf(pugi), m = StatsOf(model), r = StatsOf(PairRatios(model, pugi));
    std::printf("  %-14s pugixml %8.3f (%.3f-%.3f) %s  model %8.3f (%.3f-%.3f) %s  ratio %.2fx (%.2f-%.2f)\n", label,
                p.median, p.min, p.max, unit, m.median, m.min, m.max, unit, r.median, r.min, r.max);
}

// Parses what a repeat child printed; returns the rest.
std::string ReadRepeats(const std::string& out, SizeResult& res) {
    std::string rest;
    for (size_t p = 0; p < out.size();) {
        size_t e = out.find('\n', p);
        std::string line = out.substr(p, e - p);
        p = e == std::string::npos ? out.size() : e + 1;
        double a = 0, b = 0;
        if (std::sscanf(line.c_str(), "repeat %lf %lf", &a, &b) == 2) {
            res.pugiRepeat.push_back(a);
            res.modelRepeat.push_back(b);
        } else {
            rest += line + "\n";
        }
    }
    return rest;
}

struct ChildLine {
    double call = 0, user = 0;
    long elements = 0;
    unsigned long long digest = 0;
};

ChildLine ParseChild(const std::string& out) {
    ChildLine c;
    if (std::sscanf(out.c_str(), "%lf %ld %llu %lf", &c.call, &c.elements, &c.digest, &c.user) != 4) std::exit(7);
    return c;
}

SizeResult MeasureSize(const std::string& dir, double mb, int runs, bool ops, std::string& opsLine) {
    SizeResult res;
    res.mb = mb;
    const std::string file = dir + "/metrics.xml";
    {
        const std::string doc = MetricDocument(static_cast<size_t>(mb * 1024 * 1024), res.entities);
        std::ofstream(file, std::ios::binary).write(doc.data(), static_cast<std::streamsize>(doc.size()));
    }
    // The same document on both sides, hashed whole.
    const ChildLine pc = ParseChild(RunChild({"--child", "check", "thp", "pugi", file}).out);
    const ChildLine mc = ParseChild(RunChild({"--child", "check", "thp", "model", file}).out);
    res.elements = pc.elements;
    res.same = pc.elements == mc.elements && pc.digest == mc.digest;
    if (!res.same)
        std::printf("MISMATCH at %.1f MB: pugixml %ld elements, digest %llx; model %ld elements, digest %llx\n", mb,
                    pc.elements, pc.digest, mc.elements, mc.digest);

    unsigned long long walk = 0;
    bool walkKnown = false;
    for (Series& series : res.series) {
        for (int k = 0; k < runs; ++k) {
            for (int s = 0; s < 2; ++s) {
                const bool pugiSide = (s == 0) == (k % 2 == 0);
                const ChildRun c = RunChild({"--child", "load", series.name, pugiSide ? "pugi" : "model", file});
                const ChildLine l = ParseChild(c.out);
                if (!walkKnown) {
                    walk = l.digest;
                    walkKnown = true;
                }
                if (l.elements != res.elements || l.digest != walk) {
                    std::printf("MISMATCH at %.1f MB, %s: a %s run walked %ld elements (checksum %llx), not %ld (%llx)\n",
                                mb, series.label, pugiSide ? "pugixml" : "model", l.elements, l.digest, res.elements,
                                walk);
                    res.same = false;
                }
                Side& side = pugiSide ? series.pugi : series.model;
                side.wall.push_back(c.wall);
                side.call.push_back(l.call);
                side.user.push_back(l.user);
                side.peakMiB.push_back(c.peakMiB);
            }
        }
    }
    opsLine = ReadRepeats(RunChild({"--child", "repeat", ops ? "ops" : "load", file, std::to_string(runs)}).out, res);
    return res;
}

std::string SizeText(double mb) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", mb);
    return buf;
}

std::string SystemHugePages() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string s;
    std::getline(in, s);
    return s.empty() ? "unknown" : s;
}

int Parent(int runs, const std::vector<double>& sizes) {
    char templ[] = "/tmp/xml_benchXXXXXX";
    if (!mkdtemp(templ)) return 5;
    const std::string dir = templ;
    std::printf("loading a metric document from a file, a fresh process per run, %d runs per side alternated,\n"
                "with huge pages granted (the system's setting: %s) and with them disabled per process;\n"
                "figures: median (min-max); ratios model/pugixml taken pair by pair\n",
                runs, SystemHugePages().c_str());
    {
        std::vector<double> empty;
        for (int k = 0; k < runs; ++k) empty.push_back(RunChild({"--child", "load", "thp", "none", "-"}).wall);
        const Stats e = StatsOf(empty);
        std::printf("a process that loads nothing: %.3f (%.3f-%.3f) s\n", e.median, e.min, e.max);
    }

    // The model's operations are shown at the size nearest 50 MB.
    size_t opsAt = 0;
    for (size_t k = 0; k < sizes.size(); ++k)
        if (std::fabs(sizes[k] - 50) < std::fabs(sizes[opsAt] - 50)) opsAt = k;

    Verdicts v;
    std::vector<SizeResult> results;
    std::string opsLine;
    bool same = true;
    for (size_t k = 0; k < sizes.size(); ++k) {
        std::string ops;
        results.push_back(MeasureSize(dir, sizes[k], runs, k == opsAt, ops));
        if (k == opsAt) opsLine = ops;
        const SizeResult& r = results.back();
        same = same && r.same;
        const std::string size = SizeText(r.mb);
        std::printf("%s, %d entities, %ld elements, same result on both sides: %s\n", size.c_str(), r.entities,
                    r.elements, r.same ? "yes" : "NO");
        for (const Series& s : r.series) {
            std::printf(" %s\n", s.label);
            PrintDetail("whole process", "s  ", s.pugi.wall, s.model.wall);
            PrintDetail("load call", "s  ", s.pugi.call, s.model.call);
            PrintDetail("call, user", "s  ", s.pugi.user, s.model.user);
            PrintDetail("peak memory", "MiB", s.pugi.peakMiB, s.model.peakMiB);
            const std::string what = size + ", " + s.label + ", ";
            v.Figure(what + "whole process model/pugixml", StatsOf(PairRatios(s.model.wall, s.pugi.wall)).median,
                     "x", 1.5);
            v.Figure(what + "load call model/pugixml", StatsOf(PairRatios(s.model.call, s.pugi.call)).median, "x",
                     1.7);
            v.Figure(what + "peak memory model/pugixml",
                     StatsOf(PairRatios(s.model.peakMiB, s.pugi.peakMiB)).median, "x", 1.3);
            ShowFigure((what + "load call's processor time model/pugixml").c_str(),
                       StatsOf(PairRatios(s.model.user, s.pugi.user)).median, "x");
        }
        PrintDetail("load again", "s  ", r.pugiRepeat, r.modelRepeat);
        ShowFigure((size + ", load again in one process model/pugixml").c_str(),
                   StatsOf(PairRatios(r.modelRepeat, r.pugiRepeat)).median, "x");
    }
    if (results.size() >= 2) {
        // Per megabyte at the largest size against the smallest; 1.00 is
        // exactly linear.
        const SizeResult &a = results.front(), &b = results.back();
        const double sizeGrowth = b.mb / a.mb;
        auto growth = [&](const std::vector<double>& small, const std::vector<double>& large) {
            return StatsOf(large).median / StatsOf(small).median / sizeGrowth;
        };
        for (size_t s = 0; s < 2; ++s) {
            const Series &sa = a.series[s], &sb = b.series[s];
            std::printf("linearity %.1f -> %.1f MB (x%.0f), %s, per MB: load call model %.2f, pugixml %.2f; "
                        "processor time model %.2f, pugixml %.2f; whole process model %.2f, pugixml %.2f; "
                        "peak memory model %.2f\n",
                        a.mb, b.mb, sizeGrowth, sa.label, growth(sa.model.call, sb.model.call),
                        growth(sa.pugi.call, sb.pugi.call), growth(sa.model.user, sb.model.user),
                        growth(sa.pugi.user, sb.pugi.user), growth(sa.model.wall, sb.model.wall),
                        growth(sa.pugi.wall, sb.pugi.wall), growth(sa.model.peakMiB, sb.model.peakMiB));
            const std::string what = std::string("linearity, ") + sa.label + ", model per MB at " +
                                     SizeText(b.mb) + " against " + SizeText(a.mb) + ", ";
            v.Figure(what + "load call wall time", growth(sa.model.call, sb.model.call), "", 1.25);
            v.Figure(what + "load call processor time", growth(sa.model.user, sb.model.user), "", 1.25);
            v.Figure(what + "whole process wall time", growth(sa.model.wall, sb.model.wall), "", 1.25);
        }
    }
    {
        int opsEntities = 0;
        double tLocate = 0, tWalk = 0, tWrite = 0;
        long long sum = 0, walked = 0;
        size_t written = 0;
        if (std::sscanf(opsLine.c_str(), "ops %d %lf %lld %lf %lld %lf %zu", &opsEntities, &tLocate, &sum, &tWalk,
                        &walked, &tWrite, &written) == 7)
            std::printf("information, %.1f MB: model locate %d entities %.3f s (checksum %lld), child/sibling walk "
                        "%.3f s (%lld groups), write blank layout %.3f s (%.1f MB)\n",
                        sizes[opsAt], opsEntities, tLocate, sum, tWalk, walked, tWrite, written / 1048576.0);
    }

    v.Condition("same result on both sides in every run", same);
    if (v.missed == 0) std::printf("targets: all %d met\n", v.judged);
    else std::printf("targets: %d of %d missed\n", v.missed, v.judged);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0) {
        const std::string mode = argv[2];
        if (mode == "repeat")
            return RepeatChild(argv[4], argc > 5 ? std::atoi(argv[5]) : 7, std::strcmp(argv[3], "ops") == 0);
        if (argc < 6) return 2;
        return LoadChild(mode, argv[3], argv[4], argv[5]);
    }
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    std::vector<double> sizes;
    for (int k = 2; k < argc; ++k)
        if (const double mb = std::atof(argv[k]); mb > 0) sizes.push_back(mb);
    if (sizes.empty()) sizes = {12.5, 50, 200};
    return Parent(runs, sizes);
}
