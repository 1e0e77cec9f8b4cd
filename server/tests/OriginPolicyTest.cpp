#include "server/OriginPolicy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OriginPolicy, HostsThatNameThisComputer) {
    // Ports must lie in 1 to 65535, so 0 and 65536 mark both edges. The literal with \xb6 is split
    // in two because the c and a that follow are hex digits and would be read as part of the
    // escape.
    const struct {
        std::string host;
        bool loopback;
    } cases[] = {
        {"localhost", true},
        {"localhost:37989", true},
        {"LocalHost:37989", true},
        {"printer.localhost:8080", true},
        {"127.0.0.1", true},
        {"127.0.0.1:37989", true},
        {"127.1.2.3:80", true},
        {"[::1]", true},
        {"[::1]:37989", true},
        // A page reaching the port under its own name (DNS rebinding), or anything malformed.
        {"evil.example:37989", false},
        {"localhost.evil.example", false},
        {"evillocalhost", false},
        {".localhost", false},
        {"a..localhost", false},
        {"128.0.0.1", false},
        {"127.0.0.256", false},
        {"127.0.0", false},
        {"127.0.0.1.evil.example", false},
        {"[::2]:37989", false},
        {"[::1", false},
        {"localhost:", false},
        {"localhost:0", false},
        {"localhost:65536", false},
        {"localhost:80x", false},
        {"localhost:37989,evil.example", false},
        {"", false},
        {"local\nhost", false},
        {"localhost\x01", false},
        {"localhost ", false},
        {"l\xc3\xb6" "calhost", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OriginPolicy::isLoopbackHost(c.host), c.loopback) << c.host;
    }
}

TEST(OriginPolicy, TrustedOrigins) {
    // "null-not" is there to show that an entry merely starting with "null" does not let the
    // origin "null" in.
    const std::vector<std::string> listed = {"https://labels.example.com", "null-not", "chrome-extension://abcdef"};
    const struct {
        // No origin at all and an empty one are different cases: nullopt is accepted, "" is
        // refused.
        std::optional<std::string> origin;
        bool trusted;
    } cases[] = {
        {std::nullopt, true},  // a program, not a page
        {"http://localhost", true},
        {"http://localhost:8080", true},
        {"https://127.0.0.1", true},
        {"http://[::1]:3000", true},
        {"https://labels.example.com", true},
        {"chrome-extension://abcdef", true},
        {"https://labels.example.com:8443", false},  // listed without the port: an exact match only
        {"http://labels.example.com", false},
        {"https://evil.example", false},
        {"http://127.0.0.2:8000", false},  // another loopback address is another site to a browser
        {"http://printer.localhost", false},
        {"ftp://localhost", false},
        {"null", false},  // file pages and sandboxed frames of any site
        {"", false},
        {"localhost", false},
        {"http://localhost/", false},
        {"http://localhost:8080/page", false},
        {"http://user@localhost", false},
        {"http://LOCALHOST", false},  // not what a browser sends
        {"http://localhost\n", false},
        {"http://localhost:99999", false},
        {"<unreadable>", false},
        {"http://localhost, https://evil.example", false},
    };
    for (const auto& c : cases) {
        // An empty optional must not be dereferenced, so the failure message prints "(none)" for
        // it.
        EXPECT_EQ(OriginPolicy::isTrusted(c.origin, listed), c.trusted) << (c.origin ? *c.origin : "(none)");
    }
    // The same "null" refused in the table passes once the list holds exactly that entry.
    EXPECT_TRUE(OriginPolicy::isTrusted(std::string("null"), {"null"}));
}

TEST(OriginPolicy, ListedOriginsAndTheirNormalForm) {
    // Entries are split at line ends, lose the spaces, tabs and \r around them, and keep their
    // order; blank lines yield no entry.
    EXPECT_EQ(OriginPolicy::parseList(" https://a.example \r\n\nnull\n\thttp://b.example:81\n"),
              (std::vector<std::string>{"https://a.example", "null", "http://b.example:81"}));
    EXPECT_TRUE(OriginPolicy::parseList("").empty());
    // Scheme and host come out in lower case and the port stays. A trailing slash is refused, not
    // trimmed.
    const struct {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"HTTPS://Labels.Example.com:8443", "https://labels.example.com:8443"},
        {"null", "null"},
        {"http://[::1]:3000", "http://[::1]:3000"},
        {"https://labels.example.com/", std::nullopt},
        {"labels.example.com", std::nullopt},
        {"https://", std::nullopt},
        {"https://a.example:0", std::nullopt},
        {"https://a b.example", std::nullopt},
        {"", std::nullopt},
    };
    // Comparing optionals keeps refusal apart from an empty result: nullopt equals only nullopt,
    // never "".
    for (const auto& c : cases) EXPECT_EQ(OriginPolicy::normalize(c.in), c.out) << c.in;
}

}  // namespace
