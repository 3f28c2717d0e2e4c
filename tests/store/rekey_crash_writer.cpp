// Re-keys a profile folder once and ends; the re-keying test kills it at
// growing delays. Prints one line just before the re-keying starts.
//   rekey_crash_writer <profile folder/> <old key> <new key> <new verifier>

#include "addressbook/contact_record.h"
#include "core/file_helpers.h"
#include "core/string_list.h"
#include "store/store_rekeying.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace zora;
    if (argc != 5) return 2;
    ::alarm(30); // never outlives a test that lost track of it
    const std::string folder = argv[1], oldKey = argv[2], newKey = argv[3], verifier = argv[4];
    StringList setup;
    setup.LoadFromFile(folder + "Setup.ini");
    setup[25] = verifier;
    const std::string contacts = RekeyContactRecords(ReadFileToString(folder + "Contact.dat"),
                                                     ContactKeyFor(oldKey), ContactKeyFor(newKey));
    std::printf("go\n");
    std::fflush(stdout);
    RekeyStoreFiles(folder, oldKey, newKey, verifier,
                    {{"Contact.dat", contacts}, {"Setup.ini", setup.Text()}});
    return 0;
}
