#include "pdf/pdf_source.hpp"

#include <cstdio>
#include <exception>

#include "platform/file_io.hpp"
#include "platform/folders.hpp"

namespace kavelo::pdf {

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

Result<std::unique_ptr<QPDF>> open_document_file(const std::filesystem::path& path) {
    auto file = platform::open_file_for_reading(path);
    if (!file) return file.error();
    std::FILE* stream = *file;
    try {
        auto document = std::make_unique<QPDF>();
        document->setSuppressWarnings(true);
        document->setAttemptRecovery(true);
        stream = nullptr;  // closed by qpdf from here on, also when it fails
        document->processFile(platform::path_text(path).c_str(), *file, true, "");
        return document;
    } catch (const std::exception& error) {
        if (stream != nullptr) std::fclose(stream);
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

std::optional<std::string> object_number_problem(int highest) {
    if (highest <= largest_object_number) return std::nullopt;
    return "die Objektnummer " + std::to_string(highest) + " ist größer als die größte zulässige (" +
           std::to_string(largest_object_number) + ")";
}

bool has_type(QPDFObjectHandle object, const char* type) {
    if (object.isStream()) object = object.getDict();
    return object.isDictionary() && object.getKey("/Type").isNameAndEquals(type);
}

}  // namespace kavelo::pdf
