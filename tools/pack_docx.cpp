// pack-docx OUTPUT NAME=FILE...: packs the files into a ZIP archive under
// the given entry names, in the given order, Deflate-compressed, with one
// fixed modification time so that the same sources give the same bytes.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "documents/zip_writer.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "Aufruf: pack-docx AUSGABE NAME=DATEI...\n";
        return 2;
    }
    std::string archive;
    kavelo::zip::Writer writer([&archive](std::string_view bytes) -> kavelo::Status {
        archive.append(bytes);
        return {};
    });
    const kavelo::zip::DosDateTime fixed{0, (2025 - 1980) << 9 | 1 << 5 | 1};
    for (int i = 2; i < argc; ++i) {
        const std::string pair = argv[i];
        const auto equals = pair.find('=');
        if (equals == std::string::npos) {
            std::cerr << "pack-docx: NAME=DATEI erwartet: " << pair << "\n";
            return 2;
        }
        std::ifstream in(pair.substr(equals + 1), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        if (!in) {
            std::cerr << "pack-docx: kann nicht gelesen werden: " << pair.substr(equals + 1) << "\n";
            return 1;
        }
        if (auto added = writer.add_deflated(pair.substr(0, equals), content.str(), fixed, 9); !added) {
            std::cerr << "pack-docx: " << added.error().message << "\n";
            return 1;
        }
    }
    if (auto finished = writer.finish(); !finished) {
        std::cerr << "pack-docx: " << finished.error().message << "\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << archive;
    out.close();
    if (!out) {
        std::cerr << "pack-docx: kann nicht geschrieben werden: " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
