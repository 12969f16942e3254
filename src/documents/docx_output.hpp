// The Word document: a copy of the template in which only word/document.xml
// is replaced by the filled text. Every other entry keeps its compressed
// bytes, method, CRC, sizes and time.
#pragma once

#include <filesystem>

#include "documents/document_form.hpp"
#include "lib/result.hpp"

namespace kavelo {

// Reads and fills the template before anything is written; the document
// then appears at output_path only when it is complete (a failed write
// leaves an earlier file of that name as it was).
Status write_docx_from_template(const std::filesystem::path& template_path, const std::filesystem::path& output_path,
                                const DocumentForm& form);

}  // namespace kavelo
