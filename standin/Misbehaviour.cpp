/*
 * Maps each Misbehaviour to its dashed command-line name and its camel-case spelling through one
 * table, used in both directions. Parsing accepts either spelling. Naming always gives the dashed
 * form.
 */
#include "standin/Misbehaviour.h"

#include <array>

namespace standin {

namespace {

struct NamedMisbehaviour {
    Misbehaviour how;
    std::string_view name;       // as the command line takes it
    std::string_view camelName;  // as the code spells it
};

// The array size must equal the number of entries. Both lookups walk the table in order, so the
// first matching entry wins.
constexpr std::array<NamedMisbehaviour, 14> names{{
    {Misbehaviour::None, "none", "None"},
    {Misbehaviour::NotFoundPage, "not-found-page", "NotFoundPage"},
    {Misbehaviour::EmptyBody, "empty-body", "EmptyBody"},
    {Misbehaviour::NoContentLength, "no-content-length", "NoContentLength"},
    {Misbehaviour::LyingContentLength, "lying-content-length", "LyingContentLength"},
    {Misbehaviour::StalledBody, "stalled-body", "StalledBody"},
    {Misbehaviour::ResetMidBody, "reset-mid-body", "ResetMidBody"},
    {Misbehaviour::EndlessBody, "endless-body", "EndlessBody"},
    {Misbehaviour::Silent, "silent", "Silent"},
    {Misbehaviour::HtmlPage, "html-page", "HtmlPage"},
    {Misbehaviour::ResetAtOnce, "reset-at-once", "ResetAtOnce"},
    {Misbehaviour::PausedBody, "paused-body", "PausedBody"},
    {Misbehaviour::Drip, "drip", "Drip"},
    {Misbehaviour::SilentTunnel, "silent-tunnel", "SilentTunnel"},
}};

}  // namespace

std::optional<Misbehaviour> parseMisbehaviour(std::string_view name) {
    for (const NamedMisbehaviour& entry : names) {
        // The comparison is exact and case-sensitive: "stalled-body" and "StalledBody" match, but
        // "Stalled-Body" does not.
        if (name == entry.name || name == entry.camelName) return entry.how;
    }
    return std::nullopt;
}

std::string_view misbehaviourName(Misbehaviour how) {
    for (const NamedMisbehaviour& entry : names) {
        if (entry.how == how) return entry.name;
    }
    // Reached for any enum value with no entry in the table, such as one cast from an out-of-range
    // integer.
    return "unknown";
}

}  // namespace standin
