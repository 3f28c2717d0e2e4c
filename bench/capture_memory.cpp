// Peak resident memory while one multi-line reply just within the capture
// limit (128 MiB) of short lines is read: into a string list, one string a
// line (how the listings were held, and still the message body's form), and
// into CapturedLines (how the POP3 client holds its listings now). Each runs
// in a child process of its own, whose peak the parent reports.
//   capture_memory [LINE]   (the line repeated, "1 a" by default)

#include "maillib/captured_lines.h"
#include "maillib/line_io.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A source that sends `line` CR LF until the reply's bytes reach the
// capture limit, then the end line.
class ShortLinesSource : public zora::TIdIOHandler {
public:
    explicit ShortLinesSource(std::string line) : line_(std::move(line) + "\r\n") {
        Open();
        // The limit less the end line and one line's room.
        lines_ = (zora::IdMaxCapturedBytesDefault - 3) / static_cast<std::int64_t>(line_.size()) - 1;
    }
    bool Readable(int) override { return true; }
    std::int64_t Lines() const { return lines_; }

protected:
    long ReadFromSource(int) override {
        std::string chunk;
        while (sent_ < lines_ && chunk.size() < 65536) {
            chunk += line_;
            ++sent_;
        }
        if (sent_ == lines_ && !ended_) {
            chunk += ".\r\n";
            ended_ = true;
        }
        inputBuffer_.Append(chunk);
        return static_cast<long>(chunk.size());
    }

private:
    std::string line_;
    std::int64_t lines_ = 0;
    std::int64_t sent_ = 0;
    bool ended_ = false;
};

template <class Lines>
int Capture(const std::string& line) {
    ShortLinesSource source(line);
    Lines lines;
    source.Capture(lines);
    return lines.Count() == static_cast<std::size_t>(source.Lines()) ? 0 : 1;
}

// Runs capture in a child; its peak resident memory in MiB, -1 on failure.
double PeakMiB(int (*capture)(const std::string&), const std::string& line) {
    const pid_t child = fork();
    if (child == 0) _exit(capture(line));
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

} // namespace

int main(int argc, char** argv) {
    const std::string line = argc > 1 ? argv[1] : "1 a";
    const double before = PeakMiB(Capture<zora::StringList>, line);
    const double after = PeakMiB(Capture<zora::CapturedLines>, line);
    std::printf("a reply of %lld MiB in lines of %zu bytes (\"%s\" and CR LF)\n",
                static_cast<long long>(zora::IdMaxCapturedBytesDefault >> 20), line.size() + 2, line.c_str());
    std::printf("peak resident memory: one string a line %.0f MiB, compact lines %.0f MiB\n", before, after);
    return before < 0 || after < 0 ? 1 : 0;
}
