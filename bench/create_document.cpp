// bench_create_document [RUNS]: create_document for a five-person form
// through the dispatcher, in this process, against the real template and a
// real settings.json in a temporary profile; beside it a bare copy of the
// template file, the floor of any way to write the document. Prints both
// medians and their ratio; the goal is a median of at most 10 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/create_document_command.hpp"
#include "lib/platform_app_handle.hpp"
#include "lib/program_commands.hpp"

namespace fs = std::filesystem;

namespace {

// A restart request does nothing here, so a command cannot end the measuring process by asking for
// one.
class BenchAppHandle final : public kavelo::PlatformAppHandle {
public:
    using PlatformAppHandle::PlatformAppHandle;
    void request_restart() override {}
};

kavelo::json::Value person(const char* vorname, const char* nachname, const char* code, int priority) {
    kavelo::json::Value value = {
        {"rolle", "Bevollmächtigte Person"}, {"titel", ""}, {"geschlecht", ""}, {"vorname", vorname},
        {"nachname", nachname}, {"geburtsdatum", "12.03.1975"}, {"adresse", "Ringstraße 5"},
        {"ort", "4600 Wels"}, {"staat", "Österreich"}, {"relationCode", code}, {"customRelation", ""}};
    // With 0 the key is left out of the JSON altogether instead of being sent as a zero.
    if (priority > 0) value["priority"] = priority;
    return value;
}

// Takes the samples by value because sorting reorders them. For an even count it picks the upper
// of the two middle values: 200 samples give index 100, the 101st smallest. The list must not be
// empty.
double median_ms(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and max raises that to 1, so median_ms gets at
    // least one sample.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::string pattern = (fs::temp_directory_path() / "kavelo-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
    const fs::path root = ::mkdtemp(pattern.data());
    fs::create_directories(root / "home" / "Downloads");
    fs::create_directories(root / "docs");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);

    // Built after HOME and XDG_DATA_HOME point below the temporary folder, so paths derived from
    // them do not lead into the user's real profile.
    const kavelo::AppContext context = kavelo::build_app_context(kavelo::embedded_asset_table());
    BenchAppHandle app(context);
    // Turns the callback interface into a plain call. The callback writes to a local variable, so
    // the answer has to arrive before invoke_handler returns; if none comes by then, the rejection
    // set at the start is returned.
    auto call = [&app](const char* name, const kavelo::json::Value& arguments) {
        kavelo::Answer result = kavelo::Answer::rejection("keine Antwort");
        kavelo::invoke_handler(name, arguments, app, [&result](kavelo::Answer answer) { result = std::move(answer); });
        return result;
    };
    if (!call("set_save_dir", {{"kind", "documents"}, {"path", (root / "docs").string()}}).is_success()) {
        std::fprintf(stderr, "Der Dokumentordner konnte nicht gesetzt werden.\n");
        return 1;
    }
    // Looked up before the loop, so the timed copy contains no search for the template.
    const auto template_path = kavelo::find_template_path(app);
    if (!template_path) {
        std::fprintf(stderr, "Die Word-Vorlage wurde nicht gefunden.\n");
        return 1;
    }

    kavelo::json::Value arguments = {
        {"form",
         {{"documentTitle", "Vorsorgevollmacht"},
          {"sourceText", "Kanzleitext"},
          {"principal",
           {{"titel", "Mag."}, {"geschlecht", "weiblich"}, {"vorname", "Anna"}, {"nachname", "Müller"},
            {"geburtsdatum", "01.02.1950"}, {"adresse", "Hauptstraße 1"}, {"ort", "4600 Wels"},
            {"staat", "Österreich"}}},
          {"authorizedPeople",
           {person("Max", "Müller", "spouse_male", 0), person("Eva", "Müller", "child_female", 0),
            person("Jonas", "Müller", "child_male", 0), person("Lea", "Beispiel", "sibling_female", 0),
            person("Karl", "Huber", "custom", 0)}},
          {"createPdf", false}}}};
    // Index 4 is the fifth person, the one with the code "custom"; person() leaves this text empty
    // for everybody.
    arguments["form"]["authorizedPeople"][4]["customRelation"] = "Neffe";

    std::vector<double> document_times;
    std::vector<double> copy_times;
    // Each round times one document and one copy, so a change in the machine's load affects both
    // series alike.
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        const kavelo::Answer answer = call("create_document", arguments);
        std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        // Checked after the clock is read, so the check does not count towards the time.
        if (!answer.is_success()) {
            std::fprintf(stderr, "create_document: %s\n", answer.payload.get<std::string>().c_str());
            return 1;
        }
        document_times.push_back(elapsed.count());

        start = std::chrono::steady_clock::now();
        // From the second round on the target exists already, and without overwrite_existing
        // copy_file would report an error.
        fs::copy_file(*template_path, root / "docs" / "kopie.docx", fs::copy_options::overwrite_existing);
        elapsed = std::chrono::steady_clock::now() - start;
        copy_times.push_back(elapsed.count());
    }
    fs::remove_all(root);

    const double document = median_ms(document_times);
    const double copy = median_ms(copy_times);
    std::printf("create_document (5 Personen): Median %.3f ms über %d Läufe\n", document, runs);
    std::printf("Kopie der Vorlage (Untergrenze): Median %.3f ms\n", copy);
    std::printf("Verhältnis: %.1f\n", document / copy);
    std::printf("Ziel (Median höchstens 10 ms): %s\n", document <= 10.0 ? "erreicht" : "verfehlt");
    // The exit status carries the verdict for scripts: a median of exactly 10 ms still gives 0,
    // anything above gives 1.
    return document <= 10.0 ? 0 : 1;
}
