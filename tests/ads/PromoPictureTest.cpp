// What a cross-promotion picture may cost: its size read from the header and capped per
// use before anything decodes, the verdict kept so that asking again costs a lookup, and
// the pixels of the textures held at once kept within the budget.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ads/AdsListParser.h"
#include "ads/InternalAdsFixture.h"
#include "ads/PromoPicture.h"
#include "ads/PromoPictureDecoder.h"
#include "ads/SideAdsBar.h"
#include "app/Director.h"
#include "net/NetworkThread.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace xpromo;
using Use = PromoPicture::Use;

namespace {

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A whole 1 x 1 PNG whose header (checksum and all) claims this size.
std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::string png = pngBytes(1, 1);
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    put(29, crc32(png.substr(12, 17)));  // over the chunk's type and data
    return png;
}

// Only the signature and a header chunk with a wrong checksum.
std::string pngHeaderOnly() { return pngBytes(1, 1).substr(0, 33); }

class PromoPictureTest : public InternalAdsTest {
protected:
    PromoPictureTest() { RuvelInternalAds::setPackageName(kPackage); }
    ~PromoPictureTest() override { PromoPicture::forgetAll(); }

    static std::size_t adTextures() {
        std::size_t n = 0;
        for (int id = 1; id <= 200; ++id)
            if (TextureCache::getInstance()->getTextureForKey(RuvelInternalAds::getAdImagePath(id))) ++n;
        return n;
    }
};

TEST_F(PromoPictureTest, TheHeaderGivesTheSizeAndACapRefusesBeforeAnythingDecodes) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<PromoPicture::Info> header;
        bool usable;  // under the largest cap and whole
    };
    const std::vector<Case> cases = {
        {"small", pngBytes(40, 30), PromoPicture::Info{40, 30}, true},
        {"at the largest cap", pngBytes(2048, 8), PromoPicture::Info{2048, 8}, true},
        {"one over it", pngBytes(2049, 8), PromoPicture::Info{2049, 8}, false},
        // 14 GB of pixels if anything believed the header before the cap.
        {"a header claiming 60000 x 60000", pngClaiming(60000, 60000), PromoPicture::Info{60000, 60000}, false},
        {"a header claiming more than it holds", pngClaiming(20, 20), PromoPicture::Info{20, 20}, false},
        {"a header and nothing more", pngHeaderOnly(), std::nullopt, false},
        {"cut off", brokenPngBytes(), std::nullopt, false},
        {"an HTML page", "<html>404</html>", std::nullopt, false},
        {"empty", "", std::nullopt, false},
        {"a JPEG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11), std::nullopt, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path + std::to_string(n++);
        writeFile(path, c.bytes);
        const auto header = PromoPicture::readHeader(path);
        ASSERT_EQ(header.has_value(), c.header.has_value());
        if (header) {
            EXPECT_EQ(header->width, c.header->width);
            EXPECT_EQ(header->height, c.header->height);
        }
        EXPECT_EQ(PromoPicture::inspect(path, PromoPicture::kLargestSide).has_value(), c.usable);
    }
}

TEST_F(PromoPictureTest, EachUseHasItsOwnCap) {
    struct Case {
        int side;
        bool icon, map, exit;
    };
    const Case cases[] = {
        {512, true, true, true},
        {513, false, true, true},
        {1024, false, true, true},
        {1025, false, false, true},
        {2048, false, false, true},
        {2049, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        // Tall and thin, so that even the largest stays a small file.
        writeFile(picturePath(1), pngBytes(4, c.side));
        views.clear();
        EXPECT_EQ(RuvelInternalAds::isAdLoaded(1, Use::Icon), c.icon);
        EXPECT_EQ(RuvelInternalAds::isAdLoaded(1, Use::MapAd), c.map);
        EXPECT_EQ(RuvelInternalAds::isAdLoaded(1, Use::ExitAd), c.exit);
        EXPECT_EQ(views.size(), static_cast<std::size_t>(c.icon + c.map + c.exit));
        EXPECT_EQ(RuvelInternalAds::getAdSprite(1, Use::Icon) != nullptr, c.icon);
    }
    // Without a use, the list's type tells: an exit ad may be larger than an icon.
    writeFile(picturePath(2), pngBytes(4, 1500));
    writeFile(picturePath(3), pngBytes(4, 1500));
    RuvelInternalAds::adsVector = {AdsStruct{2, 1, "exit_a", "", true}, AdsStruct{3, 0, "icon_b", "", true}};
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(2));
    EXPECT_FALSE(RuvelInternalAds::isAdLoaded(3));
    EXPECT_NE(RuvelInternalAds::getAdSprite(2), nullptr);
    EXPECT_EQ(RuvelInternalAds::getAdSprite(3), nullptr);
}

TEST_F(PromoPictureTest, AskingWhetherAdsAreLoadedMakesNoTexture) {
    for (int id = 1; id <= 20; ++id) writeFile(picturePath(id), pngBytes(64, 64));
    for (int round = 0; round < 3; ++round)
        for (int id = 1; id <= 20; ++id) EXPECT_TRUE(RuvelInternalAds::isAdLoaded(id)) << id;
    EXPECT_EQ(adTextures(), 0u);
    // A picture changed on disk is looked at anew.
    writeFile(picturePath(5), "<html>gone</html>");
    EXPECT_FALSE(RuvelInternalAds::isAdLoaded(5));
    writeFile(picturePath(5), pngBytes(10, 10));
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(5));
}

TEST_F(PromoPictureTest, TexturesHeldAtOnceStayWithinTheBudget) {
    const int side = PromoPicture::kIconMaxSide;
    const std::int64_t fit = PromoPicture::kBudgetPixels / (std::int64_t{side} * side);
    auto* layer = Layer::create();
    RefPtr<Layer> keep(layer);
    for (int id = 1; id <= fit + 3; ++id) writeFile(picturePath(id), pngBytes(side, side));
    for (int id = 1; id <= fit + 3; ++id) {
        Sprite* sprite = RuvelInternalAds::getAdSprite(id, Use::Icon);
        EXPECT_EQ(sprite != nullptr, id <= fit) << id;
        if (sprite) layer->addChild(sprite);
        EXPECT_LE(PromoPicture::heldPixels(), PromoPicture::kBudgetPixels);
    }
    // Shown again, a held picture costs nothing more.
    Sprite* again = RuvelInternalAds::getAdSprite(1, Use::Icon);
    ASSERT_NE(again, nullptr);
    layer->addChild(again);
    EXPECT_EQ(PromoPicture::heldPixels(), fit * side * side);

    // Once nothing shows them, their room is free again.
    layer->removeAllChildren();
    AutoreleasePool::instance().drain();
    EXPECT_NE(RuvelInternalAds::getAdSprite(static_cast<int>(fit) + 1, Use::Icon), nullptr);
    EXPECT_EQ(PromoPicture::heldPixels(), std::int64_t{side} * side);
    EXPECT_EQ(adTextures(), 1u);
}

TEST_F(PromoPictureTest, TheSideBarMakesPicturesOnlyForTheIconsInTheWindow) {
    h->addPicture("internal/PanelMoreGames.png", 130, 180);
    h->addPicture("internal/PanelIconAds.png", 110, 120);
    auto* scene = Scene::create();
    auto* layer = Layer::create();
    scene->addChild(layer, 0, 1);
    Director::getInstance()->runWithScene(scene);
    h->frames(1);
    constexpr int kIcons = 40;
    for (int id = 1; id <= kIcons; ++id) {
        RuvelInternalAds::adsVector.push_back(AdsStruct{id, 0, "icon_" + std::to_string(id), "", true});
        writeFile(picturePath(id), pngBytes(90, 90));
    }
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        views.clear();
        RuvelInternalAds::addSideAds(layer, Vec2::ZERO, 1, style);
        // Every icon ad was asked, as ever, and has its button.
        EXPECT_EQ(views.size(), static_cast<std::size_t>(kIcons));
        Node* bar = layer->getChildByName(SideAdsBar::kLayerName);
        ASSERT_NE(bar, nullptr);
        const auto sprites = h->findAll(
            [this](Node* n) {
                auto* s = dynamic_cast<Sprite*>(n);
                return s && s->getPictureName().rfind(cache(), 0) == 0;
            },
            bar);
        std::set<std::string> pictures;  // a button shows its picture pressed and not
        for (Node* n : sprites) pictures.insert(static_cast<Sprite*>(n)->getPictureName());
        // A column of 120-point buttons in 768 points, or a row of 130-point steps in 1366.
        EXPECT_GE(pictures.size(), 4u);
        EXPECT_LE(pictures.size(), 12u);
        EXPECT_EQ(adTextures(), pictures.size());
        // Their pixels are decoded on a worker; each shows once they are in.
        ASSERT_TRUE(pumpUntil([] { return PromoPictureDecoder::inFlight() == 0; }));
        for (Node* n : sprites) {
            auto* sprite = static_cast<Sprite*>(n);
            EXPECT_TRUE(sprite->getTexture()->isDecoded());
            auto* button = dynamic_cast<MenuItemSprite*>(sprite->getParent()->getParent());
            ASSERT_NE(button, nullptr);
            if (sprite->getParent() == button->getNormalImage()) {
                EXPECT_TRUE(sprite->isVisible());
            }
        }
        layer->removeChild(bar);
        AutoreleasePool::instance().drain();
        PromoPicture::releaseUnused();
        EXPECT_EQ(adTextures(), 0u);
    }
}

// The low-speed cut-off guards against a stalled server; the total limit must not cut a
// list or picture of the largest size that comes just above that speed.
TEST(PromoDownloadLimitsTest, TheLargestBodyCanFinishAtTheLowestSpeedAllowed) {
    for (bool list : {true, false}) {
        SCOPED_TRACE(list ? "list" : "picture");
        const engine::HttpLimits limits = RuvelInternalAds::defaultDownloadOptions(list).limits;
        ASSERT_GT(limits.lowSpeedBytesPerSecond, 0);
        const auto atLowestSpeed = std::chrono::seconds(
            limits.maxBodyBytes / static_cast<std::uint64_t>(limits.lowSpeedBytesPerSecond));
        EXPECT_GE(limits.transferTimeout, limits.connectTimeout + atLowestSpeed);
    }
    EXPECT_EQ(RuvelInternalAds::defaultDownloadOptions(true).limits.maxBodyBytes, AdsListParser::kMaxListBytes);
}

class PromoDownloadTest : public PromoPictureTest {
protected:
    PromoDownloadTest() {
        pointAtServer();
        RuvelInternalAds::retryClock = clock;
    }
    void serveList(const std::vector<std::pair<int, std::string>>& ads) {
        server.serve(listPath(), listOf(ads), 200, "application/json");
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(PromoDownloadTest, DownloadedPicturesAreCheckedBeforeTheyAreKept) {
    server.serve("/p/good.png", pngBytes(20, 20));
    server.serve("/p/wide.png", pngBytes(3000, 4));
    server.serve("/p/claims.png", pngClaiming(60000, 60000));
    server.serve("/p/page.png", "<html>maintenance</html>", 200, "text/html");
    serveList({{1, server.url("/p/good.png")},
               {2, server.url("/p/wide.png")},
               {3, server.url("/p/claims.png")},
               {4, server.url("/p/page.png")}});
    RuvelInternalAds::init();
    ASSERT_TRUE(pumpUntil([this] {
        return idle() && !RuvelInternalAds::adsVector.empty() && server.hits("/p/page.png") == 1;
    }));
    // Only the picture that passed is in the folder; the others are no passing fault, so
    // they bring no retry of the whole list.
    EXPECT_EQ(cacheFiles(), (std::vector<std::string>{"QORAds.json", "unit1_ads.png"}));
    EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);
    for (int id : {2, 3, 4}) EXPECT_FALSE(RuvelInternalAds::isAdLoaded(id)) << id;
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(1));
    EXPECT_EQ(adTextures(), 0u);
}

TEST_F(PromoDownloadTest, PicturesFromOneServerShareItsConnections) {
    testsupport::LoopbackServer keepAlive(testsupport::LoopbackServer::Scheme::Http, 100);
    ::setenv("ZORVANPELKARO_CROSS_PROMO_URL", keepAlive.url("").c_str(), 1);
    std::vector<std::pair<int, std::string>> ads;
    for (int id = 1; id <= 6; ++id) {
        const std::string path = "/p/" + std::to_string(id) + ".png";
        keepAlive.serve(path, pngBytes(10 + id, 10));
        ads.push_back({id, keepAlive.url(path)});
    }
    keepAlive.serve(listPath(), listOf(ads), 200, "application/json");
    RuvelInternalAds::init();
    ASSERT_TRUE(pumpUntil([] {
        if (!idle() || RuvelInternalAds::adsVector.empty()) return false;
        for (int id = 1; id <= 6; ++id)
            if (!RuvelInternalAds::isPictureUsable(RuvelInternalAds::getAdImagePath(id))) return false;
        return true;
    }));
    EXPECT_EQ(keepAlive.requests().size(), 7u);
    // The list and six pictures, each with a downloader of its own, over the few
    // connections one server gets.
    EXPECT_LE(keepAlive.connections(), NetworkThread::kMaxTransfersPerServer);
    RuvelInternalAds::shutdown();
}

}  // namespace
