// The start of a profile of 10,000, 100,000 and 1,000,000 mails, with and
// without a password (a scrambled index): the real program, its windows
// offscreen, from the login to the main window shown with the Inbox listed.
// The mails' records and texts come from the real messages of the corpus,
// filed as a POP3 check files them, cycled to the size (records share the
// texts of "Mail.dat"). Half the mails are in the Inbox, the others in 40
// folders; every 10th is unread, every 50th a tombstone.
//
// Each start runs in a child process of its own, which reports the time to
// the main window shown, the start-up steps that load the index ("Load and
// check database"), build the folder tree ("Load folders") and fill the
// list ("Open folder"), then in the shown window the same steps again one
// by one and a quick search of the Inbox, and its peak resident memory.
// Rounds are interleaved over the profiles; the medians are printed.
//   startup_scale [ROUNDS] [MAILS...]     (3 rounds of 10000 100000 1000000)
// The profiles are made once, under /tmp/zora-startup-scale.

#include "app/ui/program.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/password_verifier.h"
#include "core/settings_store.h"
#include "core/setup_ini.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/login_form.h"
#include "core/user_profiles.h"
#include "maillib/message.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "store/unread_list.h"
#include "transfer/downloaded_record.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

namespace zora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// This one password makes the verifier in MakeProfile and is typed into the login by MeasureStart,
// so the two must agree. Profiles are kept between runs: after a change here, the old "-key"
// directories have to be deleted, or the login would meet a verifier made from the former
// password.
const std::string Password = "bench password";
const std::string User = "bench";
const std::string Inbox = "Inbox\\";
const char* const SearchText = "python"; // lower-cased, as the search box hands it on
constexpr int OtherFolders = 40;

// Each pair of size and password has a directory of its own; 10000 mails with a password give
// "/tmp/zora-startup-scale/10000-key/". Callers append names such as "prog/" directly, so the
// closing slash has to stay.
std::string ProfileRoot(long mails, bool key) {
    return "/tmp/zora-startup-scale/" + std::to_string(mails) + (key ? "-key" : "-plain") + "/";
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The records of the corpus messages, their texts stored in "Mail.dat".
std::vector<TMailFile> StoreCorpus() {
    TMailAccount account;
    account.Name = "Work account";
    account.Address = "me@example.org";
    account.IncomingFolder = Inbox;
    std::vector<TMailFile> records;
    // The order of a directory walk is not specified, so which message becomes record 0 may differ
    // between machines. A profile keeps the order it was made with.
    for (const auto& e : fs::recursive_directory_iterator(ZORA_CORPORA_DIR "/mime")) {
        if (!e.is_regular_file() || (e.path().extension() != ".msg" && e.path().extension() != ".txt"))
            continue;
        const std::string text = ReadFileToString(e.path().string());
        TIdMessage message;
        std::istringstream in(text);
        message.LoadFromStream(in);
        TMailFile record;
        FillDownloadedRecord(record, message, ReadDownloadedTexts(message), account, "");
        // A mail with listed attachments is stored from its parsed form, any other with its raw
        // text as well. Either way the record must be stored before it joins the list, because
        // MakeProfile's copies rely on it to find the text.
        if (ListAttachments(record, message))
            StoreMessageRecord(record, message);
        else
            StoreMessage(record, message, text);
        records.push_back(std::move(record));
    }
    return records;
}

// Even numbers go to the Inbox, odd ones take the other folders in turn. Mail 1 gives f = 0 and
// "Archive\2010\", mail 21 gives f = 10 and "Projects\Project 10\", and mail 81 gives 40 % 40 = 0,
// the first folder again.
std::string FolderOf(long n) {
    if (n % 2 == 0) return Inbox;
    const long f = (n / 2) % OtherFolders;
    return f < 10 ? "Archive\\" + std::to_string(2010 + f) + "\\"
                  : "Projects\\Project " + std::to_string(f) + "\\";
}

// Works through the program's own globals (UserFolder, LoginPassword, the mail index and the body
// stream), so it belongs in a process that ends afterwards, as EnsureProfile arranges.
void MakeProfile(long mails, bool key) {
    const std::string program = ProfileRoot(mails, key) + "prog/";
    // Clears what an interrupted run left behind. Without this the copy of English.txt below would
    // fail on the existing file.
    fs::remove_all(ProfileRoot(mails, key));
    fs::create_directories(program + "Languages");
    fs::copy_file(ZORA_SOURCE_DIR "/resources/Languages/English.txt", program + "Languages/English.txt");
    // Becomes the child's XDG_RUNTIME_DIR, which by convention only its owner may enter, hence the
    // mode set next.
    fs::create_directory(ProfileRoot(mails, key) + "run");
    ::chmod((ProfileRoot(mails, key) + "run").c_str(), 0700);
    StringList users = NewUserList();
    users.Add(User);
    SaveUserList(program, users);
    UserFolder = program + User + "/";
    fs::create_directories(UserFolder);

    Settings settings;
    // Tips, a mail check and a version check would mix other work into the measured start.
    settings.ShowTipsAtStart = false;
    settings.CheckMailAtStart = false;
    settings.CheckForNewVersion = false;
    std::vector<std::string> setup = EncodeSetupLines(settings);
    setup[33] = Inbox; // the folder the start opens (the program itself writes it empty)
    if (key) setup[25] = MakePasswordVerifier(Password);
    StringList(setup).SaveToFile(UserFolder + "Setup.ini");

    // Set before any store is opened or written, so that the bodies and the index are all made
    // under the password the login will later get.
    LoginPassword = key ? Password : "";
    // Twice the folder count is needed because only odd numbers name another folder: 1 gives
    // folder 0 and 79 gives folder 39.
    for (long f = 0; f < 2 * OtherFolders; ++f)
        AddFolderSettings(FolderOf(f));
    AddFolderSettings(Inbox);
    OpenMailFileStream();
    // Has to follow OpenMailFileStream, as it writes the texts to the body file. At least one
    // message must be found, since the size of this list is the divisor in the loop below.
    const std::vector<TMailFile> corpus = StoreCorpus();
    LoadMailHeadList();
    LockGuard lock(MailHeadLock);
    for (long n = 0; n < mails; ++n) {
        // The copy keeps the body positions of its corpus record, which is how many records share
        // one text. Only the Id, ServerUid, Folder and Deleted are replaced.
        TMailFile m = corpus[static_cast<std::size_t>(n) % corpus.size()];
        // Mail n is dated n seconds after day 45000, so mail 43200 falls on 45000.5. The rest of
        // the corpus Id after its first '-' is kept; with no '-' in it, npos + 1 wraps to 0 and
        // the whole Id is kept.
        m.Id =
            FormatDayCount(45000 + static_cast<double>(n) / 86400.0) + "-" + m.Id.substr(m.Id.find('-') + 1);
        // The leading number alone makes the value unique, the second one only varies the digits:
        // mail 13 gets "UID13-2944".
        m.ServerUid = "UID" + std::to_string(n) + "-" + std::to_string(n * 7919 % 100003);
        m.Folder = FolderOf(n);
        // Tombstones have odd numbers (49, 99, 149), so all of them lie outside the Inbox, while
        // the unread mails have even numbers and all lie in it.
        m.Deleted = n % 50 == 49;
        // With false the index is not saved for each record; the one save after the loop writes
        // them all.
        AddMailRecord(m, false);
        if (n % 10 == 0 && !m.Deleted) AppendUnreadMark(m);
    }
    SafeSaveMailHead();
    SaveUnreadList();
    MailFileStream.Close();
    // Written last, after the stores are saved and closed, because EnsureProfile takes this file
    // as the sign of a complete profile.
    WriteStringToFile("ready", ProfileRoot(mails, key) + "ready");
}

// The first four times belong to the start itself, the next four to the repeats in the shown
// window, all in seconds. A start-up step that StepTime can't find or can't end stands as -1.
struct Figures {
    double shown = 0, startLoad = 0, startTree = 0, startFill = 0;
    double load = 0, tree = 0, fill = 0, search = 0;
    double peakMiB = 0;
    long rows = 0, found = 0;
};

// The start-up steps' texts with the moments they were shown.
std::vector<std::pair<std::string, Clock::time_point>> Steps;
QtMessageHandler DefaultHandler = nullptr;

// Replaces Qt's message handler for the whole run. Start-up messages are kept with their time
// instead of being printed, and debug messages and warnings are dropped.
void NoteStep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qstrcmp(context.category, "zora.startup") == 0 && type == QtInfoMsg)
        Steps.emplace_back(message.toStdString(), Clock::now());
    else if (type >= QtCriticalMsg)
        DefaultHandler(type, context, message);
}

double StepTime(const std::string& name) {
    for (std::size_t i = 0; i + 1 < Steps.size(); ++i)
        if (Steps[i].first == name)
            return std::chrono::duration<double>(Steps[i + 1].second - Steps[i].second).count();
    return -1;
}

// Linux reports ru_maxrss in KiB, so 204800 becomes 200 MiB. It is a high-water mark that never
// falls.
double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One start of the profile in this process; prints its figures as one line.
int MeasureStart(long mails, bool key, int argc, char** argv) {
    // The environment has to be set before the QApplication is made, since Qt picks its platform
    // there. The final 0 for the platform keeps a value the caller has set, while the runtime
    // directory is always replaced.
    const std::string root = ProfileRoot(mails, key);
    ::setenv("XDG_RUNTIME_DIR", (root + "run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QLoggingCategory::setFilterRules(QStringLiteral("zora.startup.info=true"));
    // Taken before the QApplication is made, so the time to the shown window includes Qt's own
    // start.
    const auto start = Clock::now();
    QApplication app(argc, argv);
    DefaultHandler = qInstallMessageHandler(NoteStep);
    auto answers = std::make_unique<AnsweredModalWindows>();
    // Ownership moves to SetModalWindows below; this reference is what lets the requests be read
    // after the run.
    AnsweredModalWindows& requests = *answers;
    if (key)
        answers->AnswerDialog([](QDialog& dialog) {
            // The cast is unchecked, so the dialog that gets this answer must be the login form.
            auto& login = static_cast<TLoginForm&>(dialog);
            login.SelectName(0);
            login.Edit1->setText(QString::fromStdString(Password));
            login.BitBtn1->click();
        });
    SetModalWindows(std::move(answers));

    Figures f;
    const int code = RunMainRoutine({root + "prog/",
                                     {root + "prog/zora-mail"},
                                     [&] {
                                         f.shown = Seconds(start);
                                         // Read before the repeats below, whose memory would
                                         // otherwise raise the peak of the start.
                                         f.peakMiB = PeakMiB();
                                         f.startLoad = StepTime("Load and check database");
                                         f.startTree = StepTime("Load folders");
                                         f.startFill = StepTime("Open folder");
                                         f.rows = Form1->MessageList->rowCount();
                                         auto t = Clock::now();
                                         // Loading leaves the walk over the records to the first
                                         // use, so FirstRecord is called within the same timed
                                         // span.
                                         LoadMailHeadList();
                                         MailHeadList.FirstRecord(); // the walk
                                         f.load = Seconds(t);
                                         t = Clock::now();
                                         RebuildFolderTree();
                                         f.tree = Seconds(t);
                                         // Preparation that is not measured: t is taken anew after
                                         // it.
                                         ChangeSettings([](Settings& s) { s.CurrentFolder.clear(); });
                                         t = Clock::now();
                                         Form1->FillMessageList(Inbox, "", false);
                                         f.fill = Seconds(t);
                                         t = Clock::now();
                                         // The search is a fill with a search text, so its time
                                         // includes listing the hits. This replaces the rows
                                         // shown, which is why f.rows was read earlier.
                                         Form1->FillMessageList(Inbox, SearchText, false);
                                         f.search = Seconds(t);
                                         f.found = Form1->MessageList->rowCount();
                                         Form1->close();
                                     },
                                     {}});
    for (const ModalRequest& r : requests.Requests())
        if (r.kind == ModalRequest::Kind::Message) std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
    // RunChild reads these eleven figures by position, so both formats must change together.
    // Standard output has to carry nothing before this line; messages therefore go to stderr.
    std::printf("%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.1f %ld %ld\n", f.shown, f.startLoad, f.startTree,
                f.startFill, f.load, f.tree, f.fill, f.search, f.peakMiB, f.rows, f.found);
    return code;
}

// Runs `self --measure MAILS KEY` and reads its line of figures.
bool RunChild(const char* self, long mails, bool key, Figures& f) {
    const std::string command =
        std::string(self) + " --measure " + std::to_string(mails) + (key ? " key" : " plain");
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return false;
    const int read =
        std::fscanf(out, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %ld %ld", &f.shown, &f.startLoad, &f.startTree,
                    &f.startFill, &f.load, &f.tree, &f.fill, &f.search, &f.peakMiB, &f.rows, &f.found);
    // pclose stands first so that the child is waited for even when its line could not be read. A
    // start counts only with exit code 0 and all eleven figures.
    return ::pclose(out) == 0 && read == 11;
}

// A finished profile is reused as it is, so a change to MakeProfile takes effect only once the old
// directory is deleted.
void EnsureProfile(long mails, bool key) {
    if (fs::exists(ProfileRoot(mails, key) + "ready")) return;
    std::fprintf(stderr, "making the profile of %ld mails%s ...\n", mails, key ? " with a password" : "");
    const pid_t child = fork(); // its memory goes with it
    if (child == 0) {
        MakeProfile(mails, key);
        // Leaves without the exit handlers and stdio buffers inherited from the parent.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

// An even count gives the upper of the two middle values: 1, 2, 3, 4 give 3. An empty list gives
// 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace
} // namespace zora

int main(int argc, char** argv) {
    using namespace zora;
    // The program calls itself: RunChild passes these arguments and the child does a single start.
    if (argc >= 4 && std::string(argv[1]) == "--measure")
        return MeasureStart(std::atol(argv[2]), std::string(argv[3]) == "key", argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    std::vector<long> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000, 1000000};
    // Inserted after the test for an empty list, or the default sizes would never apply. It goes
    // to the front because the table loop needs the base peak before it reaches the larger sizes.
    sizes.insert(sizes.begin(), 0); // the program's own memory
    std::map<std::pair<long, bool>, std::vector<Figures>> runs;
    // All profiles exist before the first round, so that none is made between two measured starts.
    for (const long mails : sizes)
        for (const bool key : {false, true})
            EnsureProfile(mails, key);
    for (int round = 0; round < rounds; ++round)
        for (const long mails : sizes)
            for (const bool key : {false, true}) {
                Figures f;
                if (!RunChild(argv[0], mails, key, f)) {
                    std::fprintf(stderr, "the start of %ld mails failed\n", mails);
                    return 1;
                }
                runs[{mails, key}].push_back(f);
            }
    std::printf("medians of %d rounds; times in seconds\n", rounds);
    std::printf("%9s %5s | %6s | start-up: %6s %6s %6s | again: %6s %6s %6s %6s | %8s %8s %7s %7s\n", "mails",
                "key", "shown", "load", "tree", "fill", "load", "tree", "fill", "search", "peak MiB",
                "B/mail", "index", "rows");
    std::map<bool, double> basePeak;
    for (const long mails : sizes)
        for (const bool key : {false, true}) {
            const auto& v = runs[{mails, key}];
            // Each figure gets its own median, so the values of one row may come from different
            // rounds.
            const auto med = [&](double Figures::*m) {
                std::vector<double> x;
                for (const Figures& f : v)
                    x.push_back(f.*m);
                return Median(x);
            };
            const double peak = med(&Figures::peakMiB);
            if (mails == 0) basePeak[key] = peak;
            const double indexBytes = static_cast<double>(
                fs::file_size(ProfileRoot(mails, key) + "prog/" + std::string("bench/MailHead.dat")));
            // With peaks of 150 MiB at 100,000 mails and 50 MiB at none, this gives 100 * 1048576
            // / 100000, about 1049 bytes a mail. The base has the same password setting, and the
            // empty profile itself shows 0 instead of dividing by zero.
            const double perMail =
                mails ? (peak - basePeak[key]) * 1048576.0 / static_cast<double>(mails) : 0;
            std::printf(
                "%9ld %5s | %6.3f | start-up: %6.3f %6.3f %6.3f | again: %6.3f %6.3f %6.3f %6.3f | %8.0f "
                "%8.0f %7.0f %7ld\n",
                mails, key ? "yes" : "no", med(&Figures::shown), med(&Figures::startLoad),
                med(&Figures::startTree), med(&Figures::startFill), med(&Figures::load), med(&Figures::tree),
                med(&Figures::fill), med(&Figures::search), peak, perMail,
                mails ? indexBytes / static_cast<double>(mails) : 0, v.front().rows);
        }
    std::printf(
        "B/mail: peak memory above the empty profile's, per mail; index: \"MailHead.dat\" bytes per mail\n");
    return 0;
}
