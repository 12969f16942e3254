/*
 * Ties the command names a page can send to the functions that answer them, and runs a command by
 * its name. program_command_table holds the list, and invoke_handler looks a name up in it through
 * dispatch, then passes the answer on. A new command needs a row here before it can be reached.
 */
#include "lib/program_commands.hpp"

#include <vector>

#include "diagnostics/connectivity.hpp"
#include "documents/create_document_command.hpp"
#include "lib/app_commands.hpp"
#include "lib/system_status_command.hpp"
#include "pdf/bank_signature_command.hpp"
#include "pdf/merge_command.hpp"
#include "pdf/signature_handover.hpp"
#include "settings/notary_commands.hpp"
#include "settings/relation_commands.hpp"
#include "settings/save_dir_commands.hpp"
#include "settings/settings_store.hpp"

namespace kavelo {

CommandTable program_command_table() {
    // Built on the first call and kept for the rest of the process; the language makes that first
    // initialisation safe across threads. A row gives the command name, its handler and, where it
    // takes any, the type and JSON key of each argument. Names and keys such as "outputPath" must
    // match what the caller sends, so renaming one means changing both sides.
    static const std::vector<CommandRow> table = {
        command("get_app_info", get_app_info),
        command("get_system_status", get_system_status),
        command("get_connectivity_diagnostics", get_connectivity_diagnostics),
        command("get_settings", get_settings),
        command("set_save_dir", set_save_dir, arg<std::string>("kind"), arg<std::string>("path")),
        command("reset_save_dir", reset_save_dir, arg<std::string>("kind")),
        command("set_integration", set_integration, arg<std::string>("kind"), arg<std::string>("value")),
        command("add_notar", add_notar, arg<NotarInput>("notar")),
        command("update_notar", update_notar, arg<Notar>("notar")),
        command("delete_notar", delete_notar, arg<std::string>("id")),
        command("add_relation", add_relation, arg<RelationInput>("relation")),
        command("update_relation", update_relation, arg<RelationEntry>("relation")),
        command("delete_relation", delete_relation, arg<std::string>("id")),
        command("restart_app", restart_app),
        command("merge_pdfs", merge_pdfs, arg<std::vector<std::string>>("paths"), arg<std::string>("outputPath")),
        command("create_bank_signature_confirmation", create_bank_signature_confirmation,
                arg<BankSignatureForm>("form"), arg<std::string>("outputPath")),
        command("open_pdf_in_signature_app", open_pdf_in_signature_app, arg<std::string>("pdfPath"),
                optional_arg<std::string>("integrationId")),
        command("open_pdf_in_cyberdoc", open_pdf_in_cyberdoc, arg<std::string>("pdfPath")),
        command("create_document", create_document, arg<DocumentForm>("form")),
    };
    // The rows outlive this call, so a table that merely refers to them would stay usable.
    return table;
}

bool invoke_handler(std::string_view name, const json::Value& arguments, AppHandle& app,
                    const std::function<void(Answer)>& reply) {
    auto answer = dispatch(program_command_table(), name, arguments, app);
    // An empty result means that no row bears the name; reply stays uncalled and the caller has to
    // deal with the request.
    if (!answer) return false;
    // reply runs on the calling thread, once, before this function returns true.
    reply(std::move(*answer));
    return true;
}

}  // namespace kavelo
