#include "service/service_address.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using service::parseServiceAddress;
using service::ServiceAddress;

TEST(ServiceAddress, AcceptsAnOrigin)
{
    struct Case {
        QString text;
        const char* origin;
        const char* host;
        bool isLoopback;
    };
    const Case cases[] = {
        {u"https://tessera.example"_s, "https://tessera.example", "tessera.example", false},
        {u"HTTPS://Tessera.Example:8443/"_s, "https://tessera.example:8443", "tessera.example", false},
        {u"https://b\u00FCcher.example"_s, "https://xn--bcher-kva.example", "xn--bcher-kva.example", false},
        {u"https://[2001:DB8::1]:1"_s, "https://[2001:db8::1]:1", "2001:db8::1", false},
        {u"http://localhost:8080"_s, "http://localhost:8080", "localhost", true},
        {u"https://localhost"_s, "https://localhost", "localhost", true},
        {u"http://127.0.0.1:9"_s, "http://127.0.0.1:9", "127.0.0.1", true},
        {u"http://127.255.254.253"_s, "http://127.255.254.253", "127.255.254.253", true},
        {u"http://[::1]:80/"_s, "http://[::1]:80", "::1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ServiceAddress address = parseServiceAddress(c.text);
        EXPECT_TRUE(address.isUsable()) << address.problem.toStdString();
        EXPECT_EQ(address.origin.toStdString(), c.origin);
        EXPECT_EQ(address.host.toStdString(), c.host);
        EXPECT_EQ(address.isLoopback, c.isLoopback);
    }
}

TEST(ServiceAddress, RefusesHttpToOtherComputers)
{
    const QString texts[] = {
        u"http://tessera.example"_s,
        u"http://127.0.0.1.example"_s,
        u"http://localhost.example"_s,
        u"http://127.0.0.999"_s,
        u"http://127.0.0"_s + u".x"_s,
        u"http://128.0.0.1"_s,
        u"http://[::2]"_s,
        u"http://[::ffff:8.8.8.8]"_s,
        u"http://0.0.0.0"_s,
        u"ftp://localhost"_s,
        u"file://localhost"_s,
        u"httpss://tessera.example"_s,
        u"http://xlocalhost:8080/"_s,
    };
    for (const QString& text : texts) {
        const ServiceAddress address = parseServiceAddress(text);
        EXPECT_EQ(address.problem.toStdString(),
                  "The Tessera service address must use https; http is allowed for this computer alone.")
            << text.toStdString();
        EXPECT_TRUE(address.origin.isEmpty() && address.host.isEmpty()) << text.toStdString();
    }
}

TEST(ServiceAddress, RefusesWhatIsNoOrigin)
{
    const QString texts[] = {
        u"https://user@tessera.example"_s,      u"https://user:secret@tessera.example"_s,
        u"https://tessera.example/api"_s,       u"https://tessera.example/?"_s,
        u"https://tessera.example?a=b"_s,       u"https://tessera.example/#top"_s,
        u"http://evil.example@127.0.0.1:80/"_s,
    };
    for (const QString& text : texts) {
        EXPECT_EQ(parseServiceAddress(text).problem.toStdString(),
                  "The Tessera service address must not hold a user name, a path, a query or a fragment.")
            << text.toStdString();
    }
}

// The host becomes the name of a directory under the home directory as well.
TEST(ServiceAddress, RefusesWhatIsNoAddress)
{
    const QString texts[] = {
        u""_s,
        u"tessera.example"_s,
        u"https://"_s,
        u"https:tessera.example"_s,
        u"https://."_s,
        u"https://.."_s,
        u"https://a..b"_s,
        u"https://a%2F..%2Fb"_s,
        u"https://a b"_s,
        u"https://a\r\nb"_s,
        u"https://a\\b"_s,
        u"https://a:0"_s,
        u"https://a:65536"_s,
        u"https://a:b"_s,
        u"https://[::1"_s,
        u"https://[fe80::1%25lo]"_s,
    };
    for (const QString& text : texts) {
        EXPECT_EQ(parseServiceAddress(text).problem.toStdString(),
                  "The Tessera service address is not a valid web address.")
            << text.toStdString();
    }
}

TEST(ServiceAddress, EnvironmentOverridesTheCompiledInAddress)
{
    const testsupport::ScopedEnvironment none("PLATTERSCOPE_SERVICE_URL", "");
    const ServiceAddress compiledIn = service::currentServiceAddress();
    EXPECT_TRUE(compiledIn.isUsable());
    EXPECT_NE(compiledIn.origin.toStdString(), "http://127.0.0.1:7");
    {
        const testsupport::ScopedEnvironment chosen("PLATTERSCOPE_SERVICE_URL", "http://127.0.0.1:7");
        EXPECT_EQ(service::currentServiceAddress().origin.toStdString(), "http://127.0.0.1:7");
    }
    const testsupport::ScopedEnvironment refused("PLATTERSCOPE_SERVICE_URL", "http://tessera.example");
    EXPECT_FALSE(service::currentServiceAddress().isUsable());
}
