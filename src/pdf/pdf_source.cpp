#include "pdf/pdf_source.hpp"

#include <cerrno>
#include <cstdio>
#include <exception>

#include "platform/os_error.hpp"

namespace kavelo::pdf {

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return fail(platform::last_os_error_text());
    std::string bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        if (const long size = std::ftell(file); size > 0) bytes.reserve(static_cast<std::size_t>(size));
        std::rewind(file);
    }
    char chunk[1 << 16];
    for (;;) {
        const std::size_t count = std::fread(chunk, 1, sizeof chunk, file);
        bytes.append(chunk, count);
        if (count < sizeof chunk) break;
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) return fail(platform::os_error_text(error));
    return bytes;
}

Result<std::unique_ptr<QPDF>> open_document(const std::string& bytes, const std::string& description) {
    try {
        auto document = std::make_unique<QPDF>();
        document->setSuppressWarnings(true);
        document->setAttemptRecovery(true);
        document->processMemoryFile(description.c_str(), bytes.data(), bytes.size(), "");
        return document;
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

int highest_object_number(QPDF& document) {
    int highest = 0;
    for (const auto& [objgen, entry] : document.getXRefTable()) {
        if (objgen.getObj() > highest) highest = objgen.getObj();
    }
    return highest;
}

bool has_type(QPDFObjectHandle object, const char* type) {
    if (object.isStream()) object = object.getDict();
    return object.isDictionary() && object.getKey("/Type").isNameAndEquals(type);
}

}  // namespace kavelo::pdf
