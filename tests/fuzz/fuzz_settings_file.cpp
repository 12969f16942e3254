// The reader of settings.json: any bytes as the file. A load must end with
// the normalised settings or a German sentence, and what it answers must
// survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.hpp"
#include "lib/json_record.hpp"
#include "settings/settings_store.hpp"

using namespace kavelo;

namespace {

// Gives load_settings an app whose data folder is the one passed in; it names no resource folder
// and ignores a restart request.
class FuzzApp final : public AppHandle {
public:
    explicit FuzzApp(std::filesystem::path folder) : context_(build_app_context(embedded_asset_table())), folder_(std::move(folder)) {}
    const AppContext& context() const override { return context_; }
    Result<std::filesystem::path> app_data_dir() const override { return folder_; }
    std::optional<std::filesystem::path> resource_dir() const override { return std::nullopt; }
    void request_restart() override {}

private:
    AppContext context_;
    std::filesystem::path folder_;
};

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs once, at the first input, and serves all later ones. HOME and XDG_CONFIG_HOME are set
    // before the app is built, so code that consults them lands in the scratch folder.
    static FuzzApp app = [] {
        const auto home = fuzz::scratch_folder() / "home";
        std::filesystem::create_directories(home / "Downloads");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        return FuzzApp(fuzz::scratch_folder() / "data");
    }();
    // The result is dereferenced unchecked because FuzzApp answers with its folder and has no
    // failing path.
    const auto folder = *app.app_data_dir();
    std::filesystem::create_directories(folder);
    const auto file = folder / "settings.json";
    // Each input replaces the file whole, so nothing of the previous input is left for this load.
    fuzz::write_file(file, std::string_view(reinterpret_cast<const char*>(data), size));

    auto loaded = load_settings(app);
    if (!loaded) {
        const std::string& text = loaded.error().message;
        // Only the start of the sentence is fixed; what follows the colon depends on the input.
        // Any other text counts as a finding.
        if (!starts_with(text, "Einstellungen sind beschädigt: ") &&
            !starts_with(text, "Einstellungen konnten nicht gelesen werden: ")) {
            std::fprintf(stderr, "unexpected failure: %s\n", text.c_str());
            std::abort();
        }
        return 0;
    }
    // Written and read again, the answer stays the same.
    const std::string written = json::to_indented_text(json::write(*loaded));
    auto parsed = json::parse(written);
    if (!parsed) std::abort();
    auto again = json::read<Settings>(*parsed);
    // The comparison is between the two written texts, not with the input: the first load may
    // normalise what it read, but a second load of its own output must change nothing.
    if (!again || json::to_indented_text(json::write(*again)) != written) {
        std::fprintf(stderr, "settings do not survive a round trip\n");
        std::abort();
    }
    return 0;
}
