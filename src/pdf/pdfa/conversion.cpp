#include "pdf/pdfa/conversion.hpp"

#include <cstdlib>

#include "lib/utf8.hpp"
#include "pdf/page_count.hpp"
#include "pdf/pdfa/ghostscript_report.hpp"
#include "pdf/pdfa/prepared_source.hpp"
#include "pdf/pdfa/office_fonts.hpp"
#include "pdf/pdfa/page_look.hpp"
#include "pdf/pdfa/pictured_page_text.hpp"
#include "pdf/pdfa/parallel.hpp"
#include "pdf/pdfa/result_mend.hpp"
#include "pdf/pdfa/time_limit.hpp"
#include "lib/uuid.hpp"
#include "lib/whitespace.hpp"
#include "platform/env.hpp"
#include "platform/file_io.hpp"
#include "platform/file_replace.hpp"
#include "platform/file_types.hpp"
#include "platform/folders.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace kavelo {

namespace {

// Removes a folder with its content when it goes out of scope; failures are
// ignored.
class FolderRemoval {
public:
    explicit FolderRemoval(fs::path folder) : folder_(std::move(folder)) {}
    ~FolderRemoval() { now(); }
    FolderRemoval(const FolderRemoval&) = delete;
    FolderRemoval& operator=(const FolderRemoval&) = delete;
    void now() {
        if (folder_.empty()) return;
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        folder_.clear();
    }

private:
    fs::path folder_;
};

// Removes a file when it goes out of scope, unless released; failures are
// ignored.
class FileRemoval {
public:
    FileRemoval() = default;
    ~FileRemoval() {
        if (file_.empty()) return;
        std::error_code ignored;
        fs::remove(file_, ignored);
    }
    FileRemoval(const FileRemoval&) = delete;
    FileRemoval& operator=(const FileRemoval&) = delete;
    void arm(fs::path file) { file_ = std::move(file); }
    void release() { file_.clear(); }

private:
    fs::path file_;
};

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// MoveFileExW with MOVEFILE_REPLACE_EXISTING on Windows, rename(2) here.
Status move_onto_target(const fs::path& source, const fs::path& target) {
#ifdef KAVELO_TEST_HOOKS
    if (const char* fault = std::getenv("KAVELO_TEST_FAULT"); fault != nullptr && std::string_view(fault) == "pdfa-move") {
        return fail("test fault: move");
    }
#endif
    return platform::replace_file(source, target);
}

Status check_page_count(long long expected, const fs::path& converted) {
    auto found = pdf::count_pages(converted);
    if (!found) return fail("PDF/A-1b-Konvertierung konnte die Seitenzahl nicht prüfen: " + found.error().message);
    if (*found != expected) {
        return fail("PDF/A-1b-Konvertierung hat " + std::to_string(*found) + " statt " + std::to_string(expected) +
                    " Seiten erzeugt.");
    }
    return {};
}

}  // namespace

const ColourProfileSearch& platform_colour_profile_search() {
    static const ColourProfileSearch search{{"/usr/share/ghostscript", "/usr/share/color/icc"}, 6, {}};
    return search;
}

std::optional<fs::path> find_colour_profile(const ColourProfileSearch& search) {
    std::vector<fs::path> candidates;
    if (auto configured = platform::configured_env_var("KAVELO_DEFAULT_RGB_ICC")) candidates.emplace_back(*configured);
    static const std::vector<std::string> names = {"default_rgb.icc", "srgb.icc"};
    for (const fs::path& folder : search.folders) find_files_recursive(folder, search.depth_budget, names, candidates);
    candidates.insert(candidates.end(), search.fixed_files.begin(), search.fixed_files.end());
    for (const fs::path& candidate : dedupe_paths(candidates)) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::string escape_postscript_path(std::string_view path) {
    std::string text(path);
    replace_all(text, "\\", "\\\\");
    replace_all(text, "(", "\\(");
    replace_all(text, ")", "\\)");
    return text;
}

std::string pdfa_definition(std::string_view escaped_profile_path) {
    return "%!\n"
           "[/Title (PDF/A-1b)\n"
           "/Creator (Kavelo via Ghostscript)\n"
           "/DOCINFO pdfmark\n"
           "\n"
           "/ICCProfile (" +
           std::string(escaped_profile_path) +
           ") def\n"
           "\n"
           "[/_objdef {icc_PDFA} /type /stream /OBJ pdfmark\n"
           "[{icc_PDFA} << /N 3 >> /PUT pdfmark\n"
           "[{icc_PDFA} ICCProfile (r) file /PUT pdfmark\n"
           "\n"
           "[/_objdef {OutputIntent_PDFA} /type /dict /OBJ pdfmark\n"
           "[{OutputIntent_PDFA} <<\n"
           "/Type /OutputIntent\n"
           "/S /GTS_PDFA1\n"
           "/DestOutputProfile {icc_PDFA}\n"
           "/OutputConditionIdentifier (sRGB)\n"
           ">> /PUT pdfmark\n"
           "\n"
           "[{Catalog} << /OutputIntents [ {OutputIntent_PDFA} ] >> /PUT pdfmark\n";
}

fs::path pdfa_temporary_output(const fs::path& target, const std::string& uuid) {
    std::string stem = target.stem().native();
    if (stem.empty() || !is_valid_utf8(stem)) stem = "output";
    // The name must stay within the 255 bytes that a file name may have:
    // a long stem is cut at a character boundary.
    constexpr std::size_t longest_name = 255;
    const std::size_t fixed = std::string_view(".-pdfa-.pdf").size() + uuid.size();
    if (stem.size() + fixed > longest_name) {
        std::size_t cut = longest_name - fixed;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    return folder / ("." + stem + "-pdfa-" + uuid + ".pdf");
}

std::vector<std::string> pdfa_ghostscript_arguments(const fs::path& profile, const fs::path& temporary_output,
                                                    const fs::path& definition_file, const fs::path& target,
                                                    const std::vector<std::string>& font_arguments) {
    std::string output = platform::path_text(temporary_output);
    replace_all(output, "%", "%%");
    std::vector<std::string> arguments = {
        "-dPDFA=1",
        "-dBATCH",
        "-dNOPAUSE",
        "-dNOOUTERSAVE",
        "-sDEVICE=pdfwrite",
        "-sColorConversionStrategy=RGB",
        "-sProcessColorModel=DeviceRGB",
        "-dEmbedAllFonts=true",
        "-dSubsetFonts=false",
        "-dDetectDuplicateImages=false",
        "-dPassThroughJPEGImages=true",
        "-dPassThroughJPXImages=true",
        "-sUseOCR=Never",
        "-dPDFACompatibilityPolicy=1",
        // Every page keeps the size and orientation it is shown with;
        // otherwise Ghostscript turns pages by the direction of their text.
        "-dAutoRotatePages=/None",
        // The older PDF interpreter (still in Ghostscript 10.00 and 10.01)
        // keeps the text's Unicode mapping (ligatures, re-encoded TrueType
        // fonts) and writes Type 3 font encodings that PDF/A validators
        // accept; Ghostscript 10.02 and later no longer have it.
        "-dNEWPDF=false",
        // A page that draws transparency becomes one picture (PDF/A-1 has
        // no transparency): 300 dpi keeps 8-point text clean when printed
        // and costs a third of the size and time of Ghostscript's 720 dpi.
        "-r300",
        "--permit-file-read=" + platform::path_text(profile),
    };
    arguments.insert(arguments.end(), font_arguments.begin(), font_arguments.end());
    arguments.insert(arguments.end(), {"-sOutputFile=" + output, definition_file.native(), target.native()});
    return arguments;
}

Result<fs::path> convert_to_pdfa(const fs::path& target) {
    return convert_to_pdfa(target, platform_ghostscript_search(), platform_colour_profile_search());
}

Result<fs::path> convert_to_pdfa(const fs::path& target, const GhostscriptSearch& ghostscript,
                                 const ColourProfileSearch& profiles) {
    return convert_to_pdfa(target, ghostscript, profiles, pdf::platform_conversion_policy());
}

Result<fs::path> convert_to_pdfa(const fs::path& target, const GhostscriptSearch& ghostscript,
                                 const ColourProfileSearch& profiles, const pdf::ConversionPolicy& policy) {
    // Absolute, so that no argument can start with "-".
    // A link is converted through: the file it points to is replaced.
    auto linked = platform::resolve_links(target);
    const fs::path resolved = linked ? std::move(linked).value() : target;
    std::error_code absolute_error;
    fs::path input = fs::absolute(resolved, absolute_error);
    if (absolute_error) input = resolved;

    const fs::path temporary_output = pdfa_temporary_output(input, new_uuid_v4());

    std::error_code error;
    if (!fs::is_regular_file(input, error)) {
        return fail("PDF/A-1b-Konvertierung konnte die Eingabedatei nicht finden: " + platform::path_text(target));
    }

    auto program = find_ghostscript_kept(ghostscript);
    if (!program) return std::move(program).take_error();

    const auto profile = find_colour_profile(profiles);
    if (!profile) {
        return fail(
            "PDF/A-1b-Konvertierung benötigt ein sRGB-ICC-Profil. Bitte Ghostscript vollständig installieren oder "
            "KAVELO_DEFAULT_RGB_ICC setzen.");
    }

    const fs::path work_folder = platform::temp_dir() / ("kavelo-pdfa-" + new_uuid_v4());
    fs::create_directories(work_folder, error);
    if (error) return fail("PDF/A-Arbeitsordner konnte nicht erstellt werden: " + platform::os_error_text(error));
    FolderRemoval work_removal(work_folder);

    const fs::path definition_file = work_folder / "pdfa_def.ps";
    if (auto written = platform::write_whole_file(definition_file, pdfa_definition(escape_postscript_path(platform::path_text(*profile))));
        !written) {
        return fail("PDF/A-Konfiguration konnte nicht erstellt werden: " + written.error().message);
    }

    // Ghostscript converts a prepared copy in the work folder; the target
    // stays as it is until the result replaces it. The source is read once
    // (pdf/pdfa/prepared_source.hpp).
    const fs::path prepared_input = work_folder / "input.pdf";
    const std::vector<std::pair<std::string, std::string>> ghostscript_environment = {{"TMPDIR", work_folder.string()}};
    auto source = pdf::prepare_source(input, prepared_input, work_folder, policy, [&](std::chrono::seconds limit) {
        return pdf::LookCheck([&, renderer = pdf::Renderer{*program, ghostscript_environment, work_folder, limit}](
                                  const std::string& pairs_pdf, std::size_t pairs) {
            return pdf::pairs_look_alike(renderer, pairs_pdf, pairs);
        });
    });
    if (!source) return std::move(source).take_error();
    const std::chrono::seconds conversion_time_limit = source->time_limit;

    fs::create_directories(temporary_output.parent_path(), error);
    if (error) return fail("PDF/A-Zielordner konnte nicht erstellt werden: " + platform::os_error_text(error));

    fs::remove(temporary_output, error);  // failure ignored

    FileRemoval output_removal;
    output_removal.arm(temporary_output);
    pdf::GhostscriptJob job{*program,
                            [&, fonts = pdf::office_font_arguments(work_folder)](const fs::path& file,
                                                                                 const fs::path& converted) {
                                return pdfa_ghostscript_arguments(*profile, converted, definition_file, file, fonts);
                            },
                            conversion_time_limit,
                            // Ghostscript's own temporary files go into the
                            // work folder: also those of a process that is
                            // ended are removed with it.
                            ghostscript_environment,
                            // A run that printed that it left content out is
                            // no conversion.
                            [](const platform::ProcessOutput& output) {
                                return pdf::lost_content_reason(output.standard_error + "\n" + output.standard_output);
                            }};
    auto run = pdf::run_ghostscript_conversion(job, prepared_input, source->plan, temporary_output, work_folder, policy);
    if (run.start_error) {
        // The program found earlier in this run may be gone: look again once.
        forget_kept_ghostscript();
        if (auto again = find_ghostscript_kept(ghostscript)) {
            job.program = *again;
            fs::remove(temporary_output, error);  // failure ignored
            run = pdf::run_ghostscript_conversion(job, prepared_input, source->plan, temporary_output, work_folder,
                                                  policy);
        }
    }
    if (!run.start_error && !run.failure && run.output.succeeded() && fs::exists(temporary_output, error)) {
        // A page that Ghostscript kept only as a picture gets its text back;
        // where that fails, the page stays a picture without text, as
        // Ghostscript wrote it.
        (void)pdf::keep_text_of_pictured_pages(prepared_input, temporary_output, work_folder, job);
    }
    work_removal.now();
    if (run.start_error) return fail("PDF/A-1b-Konvertierung konnte nicht gestartet werden: " + *run.start_error);
    if (run.failure) return fail(*run.failure);

    if (run.output.timed_out) {
        return fail("PDF/A-1b-Konvertierung wurde abgebrochen, weil Ghostscript nach " +
                    time_limit_text(conversion_time_limit) + " noch nicht fertig war.");
    }
    if (!run.output.succeeded()) {
        return fail("PDF/A-1b-Konvertierung fehlgeschlagen: " +
                    pdf::ghostscript_words(run.output.standard_output, run.output.standard_error));
    }

    if (!fs::exists(temporary_output, error)) return fail("PDF/A-1b-Konvertierung hat keine Ausgabedatei erzeugt.");

    // A converted file that lost or gained pages is no conversion.
    if (auto checked = check_page_count(source->pages, temporary_output); !checked) return checked.error();

    if (auto mended = pdf::mend_converted_pdfa_file(temporary_output); !mended) return mended.error();

    auto moved = move_onto_target(temporary_output, input);
    if (moved) {
        output_removal.release();
        return target;
    }
    std::error_code copy_error;
    const bool copied = fs::copy_file(temporary_output, input, fs::copy_options::overwrite_existing, copy_error);
    // The temporary output is removed by output_removal.
    if (!copied || copy_error) {
        return fail("PDF/A-Datei konnte nicht final gespeichert werden: " + platform::os_error_text(copy_error));
    }
    if (!fs::exists(input, error)) {
        return fail("PDF/A-Datei konnte nicht final gespeichert werden: " + moved.error().message);
    }
    return target;
}

}  // namespace kavelo
