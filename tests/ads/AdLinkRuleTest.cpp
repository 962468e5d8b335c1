// Where a request in the own web ad may go.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ads/AdLinkRule.h"

namespace nestora::ads {
namespace {

constexpr std::string_view kHost = "www.quarvek.example";

TEST(AdLinkRule, TheFourKindsOfURL) {
    EXPECT_EQ(decideAdLink("http://www.quarvek.example/more.php", kHost, false), LinkDecision::LoadInStrip);
    EXPECT_EQ(decideAdLink("", kHost, false), LinkDecision::LoadInStrip);
    EXPECT_EQ(decideAdLink("about:blank", kHost, false), LinkDecision::Refuse);
    EXPECT_EQ(decideAdLink("http://elsewhere.example/offer", kHost, false), LinkDecision::OpenOutside);
    EXPECT_EQ(decideAdLink("mailto:sales@quarvek.example", kHost, false), LinkDecision::OpenOutside);
}

TEST(AdLinkRule, WhileTheStripLoadsItsAdEverythingLoads) {
    EXPECT_EQ(decideAdLink("http://elsewhere.example/redirected", kHost, true), LinkDecision::LoadInStrip);
    EXPECT_EQ(decideAdLink("about:blank", kHost, true), LinkDecision::LoadInStrip);
}

TEST(AdLinkRule, TheMakersHostMustEndWhereItsNameEnds) {
    EXPECT_EQ(decideAdLink("http://www.quarvek.example", kHost, false), LinkDecision::LoadInStrip);
    EXPECT_EQ(decideAdLink("http://www.quarvek.example?x=1", kHost, false), LinkDecision::LoadInStrip);
    EXPECT_EQ(decideAdLink("http://www.quarvek.example:8080/a", kHost, false), LinkDecision::LoadInStrip);
    EXPECT_EQ(decideAdLink("http://www.quarvek.example.evil.example/", kHost, false), LinkDecision::OpenOutside);
    EXPECT_EQ(decideAdLink("http://www.quarvek.example@evil.example/", kHost, false), LinkDecision::OpenOutside);
    EXPECT_EQ(decideAdLink("https://www.quarvek.example/", kHost, false), LinkDecision::OpenOutside);
    EXPECT_EQ(decideAdLink("http://127.0.0.1:8080/x", "127.0.0.1:8080", false), LinkDecision::LoadInStrip);
    EXPECT_EQ(decideAdLink("http://127.0.0.1:80801/x", "127.0.0.1:8080", false), LinkDecision::OpenOutside);
    EXPECT_EQ(decideAdLink("http://127.0.0.1:9/x", "127.0.0.1:8080", false), LinkDecision::OpenOutside);
}

TEST(AdLinkRule, OnlyWebMailAndStoreLinksLeaveTheApplication) {
    const std::vector<std::pair<std::string, LinkDecision>> links = {
        {"http://elsewhere.example/offer", LinkDecision::OpenOutside},
        {"HTTPS://elsewhere.example/", LinkDecision::OpenOutside},
        {"mailto:sales@quarvek.example", LinkDecision::OpenOutside},
        {"itms://itunes.example/app/id1", LinkDecision::OpenOutside},
        {"itms-apps://itunes.example/app/id1", LinkDecision::OpenOutside},
        // Local files and whatever some program registered for itself.
        {"file:///home/mobile/.profile", LinkDecision::Ignore},
        {"FILE:///etc/passwd", LinkDecision::Ignore},
        {"ssh://evil.example", LinkDecision::Ignore},
        {"x-terminal-emulator:rm", LinkDecision::Ignore},
        {"itms-appsx://a", LinkDecision::Ignore},
        {"http", LinkDecision::Ignore},
        {":http://a", LinkDecision::Ignore},
        {"//elsewhere.example/", LinkDecision::Ignore},
    };
    for (const auto& [url, decision] : links) {
        EXPECT_EQ(decideAdLink(url, kHost, false), decision) << url;
    }
}

TEST(AdLinkRule, AnIgnoredLinkIsLoggedByItsSchemeAlone) {
    EXPECT_EQ(ignoredLinkLogLine("ssh://user:secret@evil.example"), "AltAds ignored a link with the scheme ssh\n");
    EXPECT_EQ(ignoredLinkLogLine("\x1b[2J:x"), "AltAds ignored a link without a scheme it may open\n");
    EXPECT_EQ(ignoredLinkLogLine("//host/path"), "AltAds ignored a link without a scheme it may open\n");
}

}  // namespace
}  // namespace nestora::ads
