// mime-dump FILE: reads a message file with the message reader and prints its
// structure as JSON (see tests/tools/mime_dump_json.h).
#include "maillib/message.h"
#include "tests/tools/mime_dump_json.h"

#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: mime-dump FILE\n";
        return 2;
    }
    try {
        zora::TIdMessage message;
        zora::test::LoadMessageFile(message, argv[1]);
        std::cout << zora::test::MimeDumpJson(message);
    } catch (const std::exception& e) {
        std::cerr << "mime-dump: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
