// The updater's signature check against signatures made by Debian's minisign.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <string>

#include "platform/file_io.hpp"
#include "test_folder.hpp"
#include "updater/minisign.hpp"

using namespace kavelo;

namespace {

// The length macro counts the terminating zero that sodium writes: 3 bytes need 4 characters plus
// 1, so 5. The resize drops that last one, or it would become part of the string.
std::string base64(const std::string& data) {
    std::string out(sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

// A file that cannot be read gives an empty string, so the failure shows up in the check that uses
// the content.
std::string read(const std::filesystem::path& path) {
    auto content = platform::read_whole_file(path);
    return content ? *content : std::string();
}

// googletest builds a new fixture for each test, so every test signs with newly made keys. "right"
// is the key the updater is given; "other" makes signatures that are well formed but come from a
// foreign key.
class MinisignTest : public ::testing::Test {
protected:
    void SetUp() override {
        // sodium_init answers 1 when the library is already initialised, as in the second test of
        // a run, so every value from 0 up counts as success.
        ASSERT_EQ(sodium_init() >= 0, true);
        for (const char* name : {"right", "other"}) {
            // -W makes keys without a password; otherwise minisign would stop and ask for one. The
            // single quotes keep each path one shell word.
            const std::string command = "minisign -G -W -p '" + (folder / (std::string(name) + ".pub")).string() +
                                        "' -s '" + (folder / (std::string(name) + ".key")).string() + "' >/dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << "minisign is needed for this test";
        }
        package = std::string("MZ\x90\0installer", 12) + std::string(70000, 'k');
        // minisign signs this file while the tests verify the string in memory, so both must hold
        // the same bytes.
        folder.write("package.exe", package);
        // The updater expects the whole .pub file wrapped in base64 once more. The plain file is
        // refused, as the last case of the refusal test shows.
        key = base64(read(folder / "right.pub"));
    }

    // The base64 form of the .minisig file, as the manifest carries it.
    std::string sign(const char* key_name, const char* options = "") {
        const std::string file = (folder / "package.exe").string();
        // Each call writes to the same .minisig path and replaces the earlier signature, so the
        // content is returned as a string and not as a path.
        const std::string command = std::string("minisign -S ") + options + " -s '" +
                                    (folder / (std::string(key_name) + ".key")).string() + "' -m '" + file +
                                    "' -t 'Kavelo 2.2.0' -x '" + file + ".minisig' >/dev/null";
        // An ASSERT would not compile here, because it returns without a value and this method
        // returns a string.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return read(folder / "package.exe.minisig");
    }

    kavelo::testing::TestFolder folder;
    std::string package;
    std::string key;
};

}  // namespace

TEST_F(MinisignTest, PrehashedAndLegacySignaturesOfTheKeyAnswerTheirTrustedComment) {
    // Without an option minisign signs a hash of the package; with -l it signs in the legacy form.
    // Both have to be accepted.
    for (const char* options : {"", "-l"}) {
        const auto verified = updater::verify_minisign(package, base64(sign("right", options)), key);
        ASSERT_TRUE(verified) << options << verified.error().message;
        EXPECT_EQ(*verified, "Kavelo 2.2.0") << options;
    }
}

TEST_F(MinisignTest, RefusalsNameWhatIsWrong) {
    const std::string prehashed = sign("right");
    const std::string legacy = sign("right", "-l");
    std::string tampered = package;
    // Position 5000 lies in the long run of 'k', so this turns one 'k' (0x6B) into 'K' (0x4B) and
    // leaves the length unchanged.
    tampered[5000] ^= 0x20;
    std::string comment_edited = prehashed;
    // The new text also has 12 characters. The package's own signature still matches, so only the
    // second signature, which covers the comment, can notice the edit.
    comment_edited.replace(comment_edited.find("Kavelo 2.2.0"), 12, "Kavelo 9.9.9");
    std::string signature_flipped = legacy;
    // The signature follows the first line break. Its first 10 bytes are the algorithm and the key
    // id; character 40 encodes byte 30, which is past them, so the key still matches and the
    // signature itself is wrong. Choosing 'A' or 'B' makes sure the character changes and stays
    // valid base64.
    const auto line = signature_flipped.find('\n') + 1;
    signature_flipped[line + 40] = signature_flipped[line + 40] == 'A' ? 'B' : 'A';

    const std::string changed = "Die Signatur des Updates ist ungültig: Das Paket wurde verändert oder falsch signiert.";
    // Each row spoils one thing and leaves the rest intact, so the message can be tied to a single
    // cause. "two lines only" cuts the file before its trusted comment.
    const struct {
        const char* name;
        std::string data;
        std::string signature;
        std::string key;
        std::string message;
    } cases[] = {
        {"tampered, pre-hashed", tampered, base64(prehashed), key, changed},
        {"tampered, legacy", tampered, base64(legacy), key, changed},
        {"flipped signature", package, base64(signature_flipped), key, changed},
        {"other key", package, base64(sign("other")), key,
         "Das Update wurde nicht mit dem Schlüssel dieses Programms signiert."},
        {"edited trusted comment", package, base64(comment_edited), key,
         "Die Signatur des Updates ist ungültig: Der signierte Kommentar wurde verändert."},
        {"not base64", package, "%%%", key, "Die Signatur des Updates ist unlesbar."},
        {"two lines only", package, base64(prehashed.substr(0, prehashed.find("trusted comment:"))), key,
         "Die Signatur des Updates ist unlesbar."},
        {"empty key", package, base64(prehashed), "", "Der öffentliche Schlüssel für Updates ist ungültig."},
        {"key file as it stands", package, base64(prehashed), read(folder / "right.pub"),
         "Der öffentliche Schlüssel für Updates ist ungültig."},
    };
    for (const auto& c : cases) {
        const auto verdict = updater::verify_minisign(c.data, c.signature, c.key);
        ASSERT_FALSE(verdict) << c.name;
        EXPECT_EQ(verdict.error().message, c.message) << c.name;
    }
}
