// libFuzzer target for the message reader: any bytes are read as a stored
// message. No exception may leave the reader, and nothing it writes may
// outlive the message or leave its temporary folder.
#include "maillib/message.h"
#include "tests/tools/mime_dump_json.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

const std::string& TempFolder() {
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "zora-reader-fuzz-XXXXXX").string();
        if (::mkdtemp(path.data()) == nullptr) std::abort();
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        zora::TIdMessage message;
        message.SetAttachmentTempDirectory(TempFolder());
        message.AttachmentMemoryBound = 64; // so that parts also take the way through a file
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        try {
            message.LoadFromStream(in);
            zora::test::MimeDumpJson(message);
        } catch (...) {
            std::abort(); // the reader must read a malformed message as far as it goes
        }
    }
    if (!std::filesystem::is_empty(TempFolder())) std::abort(); // a temporary file outlived its message
    return 0;
}
