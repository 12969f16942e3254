/*
 * Runs commands by name through dispatch and invoke_handler and checks the Answer that comes back.
 * Some tests use the program's own table; the others use a small table whose bodies write into a
 * Recorder, which shows whether a body was reached and with which values. JSON text becomes an
 * argument object, the table's descriptors turn it into typed parameters, and the body's result
 * becomes a success or a rejection. The recorder has to outlive the table built on it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "lib/app_commands.hpp"
#include "lib/command_table.hpp"
#include "lib/program_commands.hpp"

using namespace kavelo;

namespace {

// The context is built once from an empty asset table and handed out by reference, so the fake
// must live as long as that reference is used. Restarts are only counted, which lets a test ask
// for one and carry on.
class FakeApp final : public AppHandle {
public:
    FakeApp() : context_(build_app_context(AssetTable{})) {}
    const AppContext& context() const override { return context_; }
    Result<std::filesystem::path> app_data_dir() const override { return std::filesystem::path("/nonexistent"); }
    std::optional<std::filesystem::path> resource_dir() const override { return std::nullopt; }
    void request_restart() override { ++restarts; }
    int restarts = 0;

private:
    AppContext context_;
};

// The text must be valid JSON, because the parse result is dereferenced directly. Bad arguments in
// these tests are therefore wrong in shape or type, not in syntax.
json::Value args(std::string_view text) { return *json::parse(text); }

// A table shaped like the program's file commands, recording what reaches
// the bodies.
struct Recorder {
    std::vector<std::string> calls;
    // Empty both before a call and after a call without the argument, so a test has to preset it
    // to tell the two apart.
    std::optional<std::string> integration;
};

// Descriptors stand in the order of the body's parameters; an AppHandle& parameter has no
// descriptor. The bodies capture the recorder by reference.
std::vector<CommandRow> test_table(Recorder& recorder) {
    return {
        command(
            "merge_pdfs",
            [&recorder](std::vector<std::string> paths, std::string output) -> Result<std::string> {
                recorder.calls.push_back("merge:" + std::to_string(paths.size()) + ":" + output);
                return output;
            },
            arg<std::vector<std::string>>("paths"), arg<std::string>("outputPath")),
        command(
            "open_pdf_in_signature_app",
            [&recorder](std::string pdf, std::optional<std::string> integration) -> Result<void> {
                recorder.calls.push_back("open:" + pdf);
                recorder.integration = integration;
                return {};
            },
            arg<std::string>("pdfPath"), optional_arg<std::string>("integrationId")),
        command("delete_notar",
                [&recorder](AppHandle&, std::string id) -> Result<void> {
                    // Recorded before failing, so a body that ran and failed differs from one that
                    // was never reached.
                    recorder.calls.push_back("delete:" + id);
                    return fail("Notar wurde nicht gefunden.");
                },
                arg<std::string>("id")),
        command("explode", []() -> Result<void> { throw std::runtime_error("kaputt"); }),
    };
}

}  // namespace

TEST(Dispatcher, GetAppInfoAnswersNameAndVersionInOrder) {
    FakeApp app;
    auto answer = dispatch(program_command_table(), "get_app_info", args("{}"), app);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->is_success());
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(json::to_compact_text(answer->payload), R"({"name":"Kavelo","version":"2.1.6"})");
}

TEST(Dispatcher, NamesMatchExactly) {
    FakeApp app;
    for (const char* name : {"Get_App_Info", "GET_APP_INFO", " get_app_info", "get_app_info ", "get_app_info2",
                             "get-app-info", ""}) {
        EXPECT_FALSE(dispatch(program_command_table(), name, args("{}"), app)) << name;
        bool replied = false;
        // For an unknown name the return value is the only signal: the callback must stay
        // uncalled.
        EXPECT_FALSE(invoke_handler(name, args("{}"), app, [&](Answer) { replied = true; }));
        EXPECT_FALSE(replied);
    }
    EXPECT_EQ(unknown_command_text("Get_App_Info"), "Unbekannter Befehl `Get_App_Info`.");
}

TEST(Dispatcher, ArgumentsAreReadInOrderAndTheBodyRunsOnlyWhenAllAreSound) {
    FakeApp app;
    Recorder recorder;
    const auto table = test_table(recorder);
    struct Case {
        const char* name;
        const char* arguments;
        bool success;
        const char* payload;
    };
    // The first row has two wrong arguments and expects only `paths` to be reported, which fixes
    // the reading order. The fifth carries an extra key that must be ignored.
    const Case cases[] = {
        {"merge_pdfs", R"({"paths":"/a.pdf","outputPath":5})", false,
         "Ungültiges Argument `paths` für den Befehl `merge_pdfs`: invalid type: string \"/a.pdf\", expected a "
         "sequence"},
        {"merge_pdfs", R"({"paths":["/a.pdf"]})", false,
         "Der Befehl `merge_pdfs` wurde ohne das Argument `outputPath` aufgerufen."},
        {"merge_pdfs", R"({"outputPath":"/o.pdf"})", false,
         "Der Befehl `merge_pdfs` wurde ohne das Argument `paths` aufgerufen."},
        {"merge_pdfs", R"({"paths":["/a.pdf",null],"outputPath":"/o.pdf"})", false,
         "Ungültiges Argument `paths` für den Befehl `merge_pdfs`: invalid type: null, expected a string"},
        {"merge_pdfs", R"({"paths":["/a.pdf","/b.pdf"],"outputPath":"/o.pdf","unknown":{"x":1}})", true,
         "\"/o.pdf\""},
        {"open_pdf_in_signature_app", R"({"pdfPath":"/x.pdf","integrationId":5})", false,
         "Ungültiges Argument `integrationId` für den Befehl `open_pdf_in_signature_app`: invalid type: integer "
         "`5`, expected a string"},
        {"delete_notar", R"({"id":"abc"})", false, "Notar wurde nicht gefunden."},
        {"delete_notar", R"([])", false, "Die Argumente des Befehls `delete_notar` müssen ein JSON-Objekt sein."},
        {"explode", R"({})", false, "Interner Fehler im Befehl `explode`: kaputt"},
    };
    for (const auto& c : cases) {
        auto answer = dispatch(table, c.name, args(c.arguments), app);
        // An empty answer means an unknown name. Rejected arguments, a failing body and a thrown
        // exception all still give an answer.
        ASSERT_TRUE(answer) << c.arguments;
        EXPECT_EQ(answer->is_success(), c.success) << c.arguments;
        // A rejection carries the text itself, a success its JSON value.
        ASSERT_EQ(answer->payload.is_string(), !c.success || c.payload[0] == '"') << c.arguments;
        // Serialising a string adds quotes, so the merge result is expected as "/o.pdf" with its
        // quotes, while rejection texts are compared bare.
        const std::string payload =
            c.success ? json::to_compact_text(answer->payload) : answer->payload.get<std::string>();
        EXPECT_EQ(payload, c.payload) << c.arguments;
    }
    // Only the sound calls reached their bodies.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"merge:2:/o.pdf", "delete:abc"}));
}

TEST(Dispatcher, OptionalArgumentMissingOrNullReachesTheBodyWithoutValue) {
    FakeApp app;
    Recorder recorder;
    const auto table = test_table(recorder);
    for (const char* arguments : {R"({"pdfPath":"/x.pdf"})", R"({"pdfPath":"/x.pdf","integrationId":null})"}) {
        // Preset so that an empty value afterwards proves the body ran and overwrote it.
        recorder.integration = "stale";
        auto answer = dispatch(table, "open_pdf_in_signature_app", args(arguments), app);
        ASSERT_TRUE(answer && answer->is_success()) << arguments;
        EXPECT_TRUE(answer->payload.is_null());
        EXPECT_EQ(recorder.integration, std::nullopt) << arguments;
    }
    auto answer = dispatch(table, "open_pdf_in_signature_app", args(R"({"pdfPath":"/x.pdf","integrationId":"cyberdocGenius"})"), app);
    ASSERT_TRUE(answer && answer->is_success());
    EXPECT_EQ(recorder.integration, "cyberdocGenius");
}

TEST(Dispatcher, RestartAppAnswersNullAndAsksForARestart) {
    FakeApp app;
    // Starts as a rejection, so a success below can only come from the callback, which must have
    // run before invoke_handler returns.
    Answer received = Answer::rejection("none");
    ASSERT_TRUE(invoke_handler("restart_app", args("{}"), app, [&](Answer answer) { received = std::move(answer); }));
    EXPECT_TRUE(received.is_success());
    EXPECT_TRUE(received.payload.is_null());
    EXPECT_EQ(app.restarts, 1);
}
