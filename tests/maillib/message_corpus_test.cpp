// The reader on the real-world messages of tests/data/corpora/mime: every one
// is read without an error leaving it, and its leaves agree with Python's
// email package (compat32) and with mime4j's expected parts, except where the
// tables below say why not.
#include "core/ascii.h"
#include "core/file_helpers.h"
#include "maillib/mail_text.h"
#include "maillib/message.h"
#include "tests/support/paths.h"
#include "tests/tools/mime_dump_json.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

// The tables and the found differences are keyed by this bare name, so two corpus files of the
// same name would share an entry.
std::string Name(const std::string& path) {
    return fs::path(path).filename().string();
}

// Text held as lines, whatever its line breaks were: cut at CR LF, LF or CR,
// a last empty line dropped, each line ended by CR LF.
std::string AsLines(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    // The loop runs one step past the last character so that a last line without a break is
    // written too: "a" and "a\n" both give "a" and CR LF.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        // The text ended with a break, or was empty, so there is no further line to write.
        if (i == text.size() && start == text.size()) break;
        out.append(text.substr(start, i - start)).append("\r\n");
        // CR LF counts as one break; without the skip, each such pair would add an empty line.
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return out;
}

// Leaves whose content is lines of text are compared as lines: their line
// breaks are the transport's, not content.
bool HeldAsLines(const test::LeafPart& leaf) {
    // An absent transfer encoding is treated like 7bit. An image in Base64 is therefore compared
    // byte by byte, but one sent as 7bit by lines.
    const std::string transfer = AsciiLowerCase(Trim(leaf.transfer));
    return leaf.text || AsciiStartsWithIgnoreCase(leaf.contentType, "text/") || transfer.empty() ||
           transfer == "7bit" || transfer == "8bit";
}

// The leaf only decides the form that is hashed; the content may come from elsewhere. Passing the
// same leaf for both sides makes sure that both are hashed in the same form.
std::string LeafDigest(const test::LeafPart& leaf, std::string_view content) {
    return test::Sha256Hex(HeldAsLines(leaf) ? AsLines(content) : std::string(content));
}

struct Difference {
    const char* file;
    const char* reason;
};

const char* const kBase64Message =
    "a message/rfc822 body in Base64, which that type may not use: Python parses the encoded "
    "text as the message; we decode it first, as mime4j expects";
const char* const kBlankBoundary =
    "the boundary ends in blanks, which no boundary may: Python drops them and takes a line "
    "with fewer blanks for a boundary; we match the boundary whole (blanks after it are padding) "
    "and keep that line as text, as mime4j expects";
const char* const kTextAfterClosing =
    "a multipart without parts: Python's text ends at the closing line; ours goes on with the "
    "text after it, which the body of any multipart keeps";
const char* const kInnerWithoutParts =
    "an inner multipart without parts: its text is the leaf on both sides, but Python keeps in it "
    "the line break before the closing line, which in every other part belongs to the boundary line";
const char* const kSameBoundary =
    "an inner multipart reuses its container's boundary: we read every part as they were nested; "
    "Python closes the outer container early and leaves the later parts in its epilogue";
const char* const kNoHeaderField =
    "a line that is no header field: mime4j keeps it in the header; we (and Python) "
    "begin the body there, so that no text is lost";
const char* const kMultipartWithoutParts =
    "a multipart without parts: mime4j shows no leaf, we (and Python) its text";

// Files whose leaves differ from Python's, by bare name. CheckDifferences holds this list to the
// result in both directions, so a change in the reader that adds or removes a difference needs a
// change here.
const Difference kPythonDifferences[] = {
    {"bad-newlines-multiple-parts-base64.msg", kBase64Message},
    {"base64encoded-rfc822message-nested.msg", kBase64Message},
    {"base64encoded-rfc822message.msg", kBase64Message},
    {"obsolete.msg",
     "obsolete header syntax (blanks before the colon, an empty folded line), which readers must "
     "accept: Python ends the header at its first line; we read it whole, as mime4j expects"},
    {"very-long-boundary.msg", kBlankBoundary},
    {"very-very-long-boundary.msg", kBlankBoundary},
    {"weird-boundary.msg", kBlankBoundary},
    {"ending-boundaries.msg", kTextAfterClosing},
    {"multipartnopart.msg", kTextAfterClosing},
    {"missing-inner-boundary.msg", kInnerWithoutParts},
    {"missing-inner-start-boundary.msg", kInnerWithoutParts},
    {"msg_15.txt", kSameBoundary},
    {"msg_39.txt", kSameBoundary},
    {"multipartemptypart.msg",
     "the closing line right after a boundary line: we read an empty last part, as mime4j expects; "
     "Python takes the closing line for the boundary repeated and reads the epilogue as a part"},
};

// The same for mime4j. Only files that have an expectation beside them can differ there, so an
// entry for any other file would fail as agreeing.
const Difference kMime4jDifferences[] = {
    {"basic-plain-with-bad-header-separator.msg", kNoHeaderField},
    {"malformedHeader-nocrlfcrlf.msg", kNoHeaderField},
    {"malformedHeader-noheader.msg", kNoHeaderField},
    {"malformedHeaderStartsBody-nocrlfcrlf.msg",
     "expected parts of mime4j's other mode, which also drops the next header line; we keep it in the body"},
    {"malformedHeaderStartsBody-noheader.msg",
     "expected parts of mime4j's other mode, which keeps only the first line; we keep both"},
    {"ending-boundaries.msg",
     "mime4j takes a boundary followed by text for a boundary; we (and Python) do not"},
    {"missing-boundary.msg", kMultipartWithoutParts},
    {"missing-inner-boundary.msg", kMultipartWithoutParts},
    {"missing-inner-start-boundary.msg", kMultipartWithoutParts},
    {"multipartnopart.msg", kMultipartWithoutParts},
};

// If a file were listed twice, the later reason would replace the earlier one.
std::map<std::string, std::string> Reasons(const Difference* begin, const Difference* end) {
    std::map<std::string, std::string> reasons;
    for (const Difference* d = begin; d != end; ++d)
        reasons[d->file] = d->reason;
    return reasons;
}

// Compares the files that differ with the table: none may differ without a
// reason, and none listed may have come to agree.
void CheckDifferences(const std::map<std::string, std::string>& found,
                      const std::map<std::string, std::string>& known, std::size_t total,
                      const char* oracle) {
    // These failures do not end the test, so one run reports all the files that are out of step.
    for (const auto& [file, what] : found) {
        if (known.count(file) == 0) ADD_FAILURE() << file << " differs from " << oracle << ": " << what;
    }
    // This also catches a misspelled name or a file that has left the corpus, since neither can
    // turn up among the differences.
    for (const auto& [file, reason] : known) {
        if (found.count(file) == 0)
            ADD_FAILURE() << file << " now agrees with " << oracle << "; drop it from the table";
    }
    // Each difference comes from a counted file, so the subtraction cannot go below zero: 14
    // differences among 80 messages would give 66.
    std::printf("%zu of %zu messages agree with %s; the others differ for the reasons listed:\n",
                total - found.size(), total, oracle);
    for (const auto& [file, what] : found)
        std::printf("  %s: %s\n", file.c_str(), known.count(file) ? known.at(file).c_str() : what.c_str());
}

TEST(MessageCorpus, EveryMessageIsReadWithoutAnError) {
    const std::vector<std::string> files = test::CorpusMessageFiles();
    // Without this an empty corpus folder would pass, as the loop would have nothing to read.
    ASSERT_GT(files.size(), 70u) << "corpus missing under " << test::CorporaDir();
    for (const std::string& file : files) {
        TIdMessage message;
        try {
            test::LoadMessageFile(message, file);
            // The dump itself is thrown away; what counts is that it can be made from the message
            // without an exception.
            test::MimeDumpJson(message);
        } catch (const std::exception& e) {
            // Noted and carried on, so that one bad message does not hide the others.
            ADD_FAILURE() << Name(file) << ": " << e.what();
        }
    }
}

TEST(MessageCorpus, LeavesAgreeWithPythonsEmailPackage) {
    const std::vector<std::string> files = test::CorpusMessageFiles();
    // All files go to the script on one command line, so Python is started only once.
    std::string command = "python3 '" + test::SourceDir() + "/tests/maillib/oracle/email_oracle.py'";
    for (const std::string& file : files)
        command += " '" + file + "'";
    // The deleter closes the pipe also when an assertion below leaves the test early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    // file -> per leaf {exact, lines} digests
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> python;
    std::string line;
    // The character is held as an int so that EOF stays distinct from the byte 0xFF. A line is
    // used only once its line feed has arrived.
    for (int c; (c = std::fgetc(pipe.get())) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        // Each output line is the file's path, a tab, and then the leaves with their digests.
        const std::string file = line.substr(0, line.find('\t'));
        // The entry is made even if no leaf follows, so a message without leaves still counts as
        // read in the check below.
        auto& leaves = python[file];
        // The pattern relies on the script writing "exact" directly before "lines", with this
        // spacing; in any other layout no leaf would be found.
        static const std::regex leaf(R"re("exact": "([0-9a-f]+)", "lines": "([0-9a-f]+)")re");
        for (auto it = std::sregex_iterator(line.begin(), line.end(), leaf); it != std::sregex_iterator();
             ++it)
            leaves.emplace_back((*it)[1], (*it)[2]);
        line.clear();
    }
    // A pipe can open even though the command then fails, so missing output shows only here.
    // Without the check, a file that was not read would look like one without leaves.
    ASSERT_EQ(python.size(), files.size()) << "python3 did not read every file";

    std::map<std::string, std::string> found;
    for (const std::string& file : files) {
        TIdMessage message;
        test::LoadMessageFile(message, file);
        const std::vector<test::LeafPart> ours = test::LeafParts(message);
        // The key is the full path, so the script must give back each path just as it was passed.
        const auto& theirs = python[file];
        std::string what;
        // With different counts the leaves cannot be paired, so only the counts are reported.
        if (ours.size() != theirs.size()) {
            what = std::to_string(ours.size()) + " leaves, Python " + std::to_string(theirs.size());
        } else {
            // Stops at the first leaf that differs; one is enough to put the file among the
            // differences.
            for (std::size_t i = 0; i < ours.size() && what.empty(); ++i) {
                // Our leaf decides which of Python's two digests applies. The one for lines can
                // match only if the script cuts and ends lines as AsLines does.
                const bool lines = HeldAsLines(ours[i]);
                const std::string& digest = lines ? theirs[i].second : theirs[i].first;
                if (test::Sha256Hex(lines ? AsLines(ours[i].body) : ours[i].body) != digest)
                    what = "leaf " + std::to_string(i + 1) + " (" + ours[i].contentType + ") differs";
            }
        }
        if (!what.empty()) found[Name(file)] = what;
    }
    CheckDifferences(found, Reasons(std::begin(kPythonDifferences), std::end(kPythonDifferences)),
                     files.size(), "Python's email package");
}

TEST(MessageCorpus, LeavesAgreeWithMime4jsExpectedParts) {
    std::map<std::string, std::string> found;
    std::size_t total = 0;
    // Picks the file names of the text and binary bodies out of the XML, in the order they stand
    // there, which must be the order of our leaves.
    static const std::regex body(R"re(<(?:text|binary)-body name="([^"]+)")re");
    for (const std::string& file : test::CorpusMessageFiles()) {
        // Drops an extension of four characters, dot included: "weird-boundary.msg" leads to
        // "weird-boundary_decoded.xml".
        const std::string expectation = file.substr(0, file.size() - 4) + "_decoded.xml";
        // Messages without an expectation are left out of the total as well. Were all expectations
        // missing, the test would still fail, because every entry of the table would seem to
        // agree.
        if (!fs::exists(expectation)) continue;
        ++total;
        const std::string xml = ReadFileToString(expectation);
        std::vector<std::string> expected;
        // The names in the XML are relative to the folder of the message.
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), body); it != std::sregex_iterator(); ++it)
            expected.push_back(ReadFileToString(fs::path(file).parent_path() / (*it)[1].str()));
        TIdMessage message;
        test::LoadMessageFile(message, file);
        const std::vector<test::LeafPart> ours = test::LeafParts(message);
        std::string what;
        if (ours.size() != expected.size()) {
            what = std::to_string(ours.size()) + " leaves, mime4j " + std::to_string(expected.size());
        } else {
            for (std::size_t i = 0; i < ours.size() && what.empty(); ++i) {
                // Our leaf sets the form for both sides, so a text body stored with bare line
                // feeds still matches ours with CR LF.
                if (LeafDigest(ours[i], ours[i].body) != LeafDigest(ours[i], expected[i]))
                    what = "leaf " + std::to_string(i + 1) + " differs";
            }
        }
        if (!what.empty()) found[Name(file)] = what;
    }
    CheckDifferences(found, Reasons(std::begin(kMime4jDifferences), std::end(kMime4jDifferences)), total,
                     "mime4j's expected parts");
}

} // namespace
} // namespace zora
