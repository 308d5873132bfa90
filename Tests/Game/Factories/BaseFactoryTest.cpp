/*
 * Exercises the shared caching factory through a small test factory that counts its builds. A
 * definition is read from a file or passed as an object, built by Create, and stored under its
 * name, so later requests get the same pointer. The store owns the infos and can be shared by
 * several factories. A rebuild retires old infos without deleting them, so pointers already handed
 * out last until the store goes with its last factory.
 */
#include "Game/Factories/BaseFactory.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

namespace
{
// Counts its own destruction in a counter owned elsewhere, which must outlive the info. That is
// how a test sees when the store lets go.
struct STestInfo
{
    explicit STestInfo(int* destroyed) : destroyed(destroyed) {}
    ~STestInfo() { ++*destroyed; }
    std::string name;
    int32_t cost = 0;
    int* destroyed;
};

struct STestProduct
{
    // Borrowed: the factory's store owns the info, so a product must not outlive it.
    STestInfo* info;
    int32_t slot;
};

// Reads {"Cost": int (required), "Name": string}; a negative cost makes no info.
class CTestFactory : public CBaseFactory<STestInfo, STestProduct>, public CFlagStringConvertor
{
public:
    // Without a store the factory gets one of its own; given another factory's store, it shares
    // that cache.
    explicit CTestFactory(CBaseFileIO* files, std::shared_ptr<tFactoryData> store = nullptr)
        : CBaseFactory(std::move(store))
    {
        Folder = "Assets/JSON/TestDefinitions/";
        RegisterTowerCategories(*this);
        AssignServices(nullptr, nullptr, files);
    }

    std::unique_ptr<STestInfo> Create(const json_spirit::mObject& object) override
    {
        // Counted before anything can throw or be refused, so failed attempts are included.
        ++creates;
        // The reader is a member used again by each build. Old sources are cleared and it is
        // pointed at the new object, which has to live just for this call.
        Reader.ClearSources();
        Reader.PropertyObject = &object;
        auto info = std::make_unique<STestInfo>(&destroyed);
        // Throws if the key is missing or has the wrong type. The unique_ptr then frees the
        // half-read info.
        Reader.Read(info->cost, "Cost");
        Reader.ReadIfPresent(info->name, "Name");
        return info->cost < 0 ? nullptr : std::move(info);
    }

    std::unique_ptr<STestProduct> Instantiate(STestInfo* info, int32_t slot) override
    {
        return std::make_unique<STestProduct>(STestProduct{info, slot});
    }

    // Turns the flag into its type name and adds the ending, so the flag of ZodaZuzeve shares the
    // cache entry "ZodaZuzeve.tower".
    STestInfo* GetTowerInfo(uint64_t towerFlag) { return GetInfoByFlag(*this, 0, towerFlag, ".tower"); }

    int creates = 0;
    // Static, because infos are deleted while their factory goes away and still write to it.
    static inline int destroyed = 0;
};

struct FactoryFixture : ::testing::Test
{
    void Definition(const std::string& name, const std::string& text)
    {
        files.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/TestDefinitions/" + name, text);
    }

    TestFileIO files;
};
} // namespace

TEST_F(FactoryFixture, ReadsEachDefinitionOnce)
{
    Definition("ZodaZuzeve.tower", R"({"Cost":200,"Name":"darts"})");
    // INVALID is the name the flag 0 translates to, so the lookup by flag 0 below finds this file.
    Definition("INVALID.tower", R"({"Cost":1,"Name":"no such type"})");
    CTestFactory factory(files.io.get());

    STestInfo* first = factory.GetInfo("ZodaZuzeve.tower");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->cost, 200);
    EXPECT_EQ(factory.GetInfo("ZodaZuzeve.tower"), first);
    EXPECT_EQ(factory.GetTowerInfo(TowerType::ZodaZuzeve), first);
    EXPECT_EQ(factory.creates, 1);
    // An empty name gives null before any file or Create is tried, as the unchanged count shows.
    EXPECT_EQ(factory.GetInfo(""), nullptr);
    EXPECT_EQ(factory.creates, 1);
    EXPECT_EQ(factory.GetTowerInfo(0)->name, "no such type");

    const std::unique_ptr<STestProduct> product = factory.InstantiateByName("ZodaZuzeve.tower", 1);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->info, first);
    EXPECT_EQ(product->slot, 1);

    // A missing file reaches Create as an empty object; this Create throws for its required key.
    EXPECT_THROW(factory.GetInfo("Missing.tower"), JSON_PropertyException);
    EXPECT_THROW(factory.InstantiateByName("Missing.tower", 0), JSON_PropertyException);
}

TEST_F(FactoryFixture, ObjectFormAndRefusedInfos)
{
    CTestFactory factory(files.io.get());
    json_spirit::mObject object{{"Cost", 5}};
    STestInfo* info = factory.GetInfo(object, "five");
    ASSERT_NE(info, nullptr);
    object["Cost"] = 6;
    EXPECT_EQ(factory.GetInfo(object, "five"), info); // the key is cached: the object is not read
    EXPECT_EQ(info->cost, 5);
    EXPECT_EQ(factory.GetInfo(object, ""), nullptr);
    EXPECT_EQ(factory.creates, 1);

    LogCapture log;
    object["Cost"] = -1;
    EXPECT_EQ(factory.GetInfo(object, "refused"), nullptr);
    // Three builds in all: one for "five" and two refused ones.
    EXPECT_EQ(factory.GetInfo(object, "refused"), nullptr); // not cached: tried again
    EXPECT_EQ(factory.creates, 3);
    size_t reports = 0;
    // The comparison adds 1 for a matching line and 0 otherwise; each refusal must be reported,
    // not just the first.
    for (const std::string& line : log.Lines())
        reports +=
            line.find("CBaseFactory::Create() returned invalid Info pointer (NULL)") != std::string::npos;
    EXPECT_EQ(reports, 2u);
}

TEST_F(FactoryFixture, RebuildCacheFromTheList)
{
    Definition("A.tower", R"({"Cost":1})");
    Definition("B.tower", R"({"Cost":2})");
    // A.tower is listed twice, and the second entry is answered from the cache. Keys other than
    // Files are ignored.
    Definition("CacheList.json", R"({"Files":["A.tower","B.tower","A.tower"],"Other":1})");
    CTestFactory factory(files.io.get());
    STestInfo* before = factory.GetInfo("A.tower");
    factory.RebuildCache();
    EXPECT_EQ(factory.creates, 3); // A before, then A and B once each
    STestInfo* after = factory.GetInfo("A.tower");
    EXPECT_NE(after, before);
    EXPECT_EQ(before->cost, 1); // still valid for whoever held it
    EXPECT_EQ(factory.GetInfo("B.tower")->cost, 2);
    EXPECT_EQ(factory.creates, 3);

    // A list of the wrong type and a missing list raise different exceptions.
    Definition("CacheList.json", R"({"Files":"A.tower"})");
    EXPECT_THROW(factory.RebuildCache(), JSON_IncompatibleTypeException);
    Definition("CacheList.json", R"({})");
    EXPECT_THROW(factory.RebuildCache(), JSON_PropertyException);
    EXPECT_EQ(factory.GetInfoStore()->Infos.size(), 0u); // emptied before the list was read

    // A definition that throws ends the rebuild; those built before it stay.
    Definition("CacheList.json", R"({"Files":["B.tower","Broken.tower","A.tower"]})");
    Definition("Broken.tower", R"({"Cost":"many"})");
    EXPECT_THROW(factory.RebuildCache(), JSON_IncompatibleTypeException);
    // One info: B.tower is built, Broken.tower throws, and A.tower behind it is not reached.
    EXPECT_EQ(factory.GetInfoStore()->Infos.size(), 1u);
    EXPECT_EQ(factory.GetInfoStore()->Infos.count("B.tower"), 1u);
}

TEST_F(FactoryFixture, SharedStoreLivesWithItsLastFactory)
{
    Definition("A.tower", R"({"Cost":1})");
    // The counter is static and shared by the tests, so each one that checks it has to reset it
    // first.
    CTestFactory::destroyed = 0;
    auto original = std::make_unique<CTestFactory>(files.io.get());
    CTestFactory clone(files.io.get(), original->GetInfoStore());
    STestInfo* info = original->GetInfo("A.tower");
    EXPECT_EQ(clone.GetInfo("A.tower"), info);
    // The clone finds what the original built and builds nothing itself.
    EXPECT_EQ(clone.creates, 0);
    original.reset();
    // The clone still holds the shared store, so destroying the original deletes no info.
    EXPECT_EQ(CTestFactory::destroyed, 0);
    EXPECT_EQ(info->cost, 1);
    EXPECT_THROW(clone.RebuildCache(), JSON_PropertyException); // no list; the info is retired, not deleted
    EXPECT_EQ(info->cost, 1);
}

TEST(BaseFactory, LastFactoryDeletesEveryInfo)
{
    TestFileIO files;
    CTestFactory::destroyed = 0;
    {
        CTestFactory factory(files.io.get());
        factory.GetInfo(json_spirit::mObject{{"Cost", 1}}, "a");
        factory.GetInfo(json_spirit::mObject{{"Cost", 2}}, "b");
        LogCapture quiet;
        // The missing list makes this throw, but the cache is emptied first. The next "a" is
        // therefore a new info, not the old one.
        EXPECT_THROW(factory.RebuildCache(), JSON_PropertyException);
        factory.GetInfo(json_spirit::mObject{{"Cost", 3}}, "a");
    }
    // Two retired infos and the later "a" make three. The inner block must end first, since the
    // factory's store holds them until then.
    EXPECT_EQ(CTestFactory::destroyed, 3);
}
