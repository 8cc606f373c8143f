/*
 * Covers two checks that treat malformed text differently: the comparison reads a value out of it,
 * while the form check refuses it. For example, "3..1" compares as newer than "3.0.0", yet it is
 * not well formed. Each test feeds its table through one call, and a failed row does not stop the
 * rows after it.
 */
#include "editor/update/VersionNumber.h"

#include <gtest/gtest.h>

TEST (VersionNumber, ComparesTokenByTokenAsIntegers)
{
    struct Case { const char* latest; const char* current; bool newer; const char* why; };
    const Case cases[] = {
        { "3.10.0", "3.9.3", true, "10 > 9 as numbers, not as text" },
        { "3.9.3.1", "3.9.3", true, "a further part counts against a missing 0" },
        { "3.9", "3.9.3", false, "a missing part reads as 0" },
        { "03.09.03", "3.9.3", false, "leading zeros do not count" },
        { "3.9.3.0", "3.9.3", false, "a trailing .0 is the same version" },
        { "3.9.3", "3.9.3", false, "equal" },
        { "4.0-beta", "4.0", false, "a token's trailing text is ignored" },
        { "4.0-beta", "3.9.3", true, "4.0-beta counts as 4.0" },
        { "3.9.2", "3.9.3", false, "older" },
        { "4", "3.99.99", true, "the first part decides" },
        { "beta", "0", false, "a text without digits counts as 0" },
        { "", "", false, "no tokens at all" },
        { "3..1", "3.0.0", true, "consecutive dots give a 0 token" },
        { " 3.9.4", "3.9.3", true, "leading blanks are skipped" },
        { "99999999999999999999999.0", "3.9.3", true, "a part beyond 64 bits stays large" },
    };

    // The latest version goes first and the current one second, and equal versions must give
    // false. For "3.10.0" against "3.9.3" the first parts tie at 3, then 10 against 9 decides.
    for (const auto& c : cases)
        EXPECT_EQ (VersionNumber::isNewer (c.latest, c.current), c.newer) << c.latest << " vs " << c.current << ": " << c.why;
}

TEST (VersionNumber, AManifestMayNameOnlyDottedDecimalVersions)
{
    struct Case { const char* text; bool wellFormed; };
    // The rows fix two limits: four parts pass and five fail, 32 characters pass and 33 fail.
    const Case cases[] = {
        { "3.9.3", true }, { "3", true }, { "3.10.0.7", true }, { "03.09.03", true },
        { "12345678901234567890.123456789.1", true }, // 32 characters
        { "12345678901234567890.123456789.12", false }, // 33 characters
        { "3.9.3.1.0", false }, { "", false }, { "3..1", false }, { ".3", false }, { "3.", false },
        { "4.0-beta", false }, { "v3.9.3", false }, { " 3.9.3", false }, { "-3.9", false }, { "+3", false },
        { "3.9.3\n", false }, { "null", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VersionNumber::isWellFormed (c.text), c.wellFormed) << "'" << c.text << "'";
}
