#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "store/Store.h"
#include "store/StoreLocation.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

struct ParseCase {
    const char* name;
    const char* text;
    // The kind and what it is then: the SQLite file's path, or the connection
    // text as written; empty: refused, with words part of the reason.
    StoreLocation::Kind kind;
    const char* target;
    const char* refusal;
};

const ParseCase kParseCases[] = {
    {"SqlitePath", "sqlite:/var/lib/velmora/station.db", StoreLocation::Kind::Sqlite,
     "/var/lib/velmora/station.db", ""},
    {"SqlitePathWithoutItsDots", "sqlite:/var/./lib/velmora/./station.db", StoreLocation::Kind::Sqlite,
     "/var/lib/velmora/station.db", ""},
    // After a link, ".." names another folder than the text does: it is kept.
    {"SqlitePathKeepsTwoDots", "sqlite:/var/lib/link/../station.db", StoreLocation::Kind::Sqlite,
     "/var/lib/link/../station.db", ""},
    {"PostgresqlUri", "postgresql://db.example/velmora?user=station1", StoreLocation::Kind::Postgresql,
     "postgresql://db.example/velmora?user=station1", ""},
    {"ShortPostgresScheme", "postgres:///velmora?host=/run/postgresql", StoreLocation::Kind::Postgresql,
     "postgres:///velmora?host=/run/postgresql", ""},
    {"UriWithoutQuery", "postgresql://station1@db.example/velmora", StoreLocation::Kind::Postgresql,
     "postgresql://station1@db.example/velmora", ""},
    {"UriWithPortWithoutQuery", "postgres://station1@db.example:5432/velmora",
     StoreLocation::Kind::Postgresql, "postgres://station1@db.example:5432/velmora", ""},
    {"KeywordPairs", "host=/run/postgresql dbname=velmora user=station", StoreLocation::Kind::Postgresql,
     "host=/run/postgresql dbname=velmora user=station", ""},
    // Text that only speaks of passwords carries none.
    {"ParameterValueSayingPassword", "postgresql://db.example/velmora?application_name=password",
     StoreLocation::Kind::Postgresql, "postgresql://db.example/velmora?application_name=password", ""},
    {"QuotedValueSayingPassword", "host=db.example application_name='password=x'",
     StoreLocation::Kind::Postgresql, "host=db.example application_name='password=x'", ""},
    {"UriLibpqCannotRead", "postgresql://db.example/velmora?nosuchoption=1", StoreLocation::Kind::Postgresql,
     "", "libpq does not take the connection text: invalid URI query parameter"},
    {"KeywordPairsLibpqCannotRead", "host=db.example nosuchoption=1", StoreLocation::Kind::Postgresql, "",
     "libpq does not take the connection text: invalid connection option"},
    // SOCI ends a value at a space unless it stands between double quotes.
    {"ValueWithADoubleQuoteAndASpace", "host=db.example application_name='say \"hi\"'",
     StoreLocation::Kind::Postgresql, "", "both a double quote and a space"},
    {"UnknownScheme", "mysql://db.example/velmora", StoreLocation::Kind::Sqlite, "", "--store takes"},
    {"PathWithoutScheme", "station.db", StoreLocation::Kind::Sqlite, "", "--store takes"},
    {"SqliteWithoutPath", "sqlite:", StoreLocation::Kind::Sqlite, "", "must name a file"},
    {"SqliteFolder", "sqlite:/tmp/", StoreLocation::Kind::Sqlite, "", "must name a file"},
    {"ControlCharacter", "sqlite:/tmp/a\033[2Jb", StoreLocation::Kind::Sqlite, "", "control characters"},
};

class StoreLocationParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StoreLocationParse, TakesWhatItShouldAndRefusesTheRest) {
    const ParseCase& c = GetParam();
    if (*c.target == '\0') {
        try {
            StoreLocation::Parse(c.text);
            ADD_FAILURE() << "taken";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
        }
        return;
    }
    const StoreLocation location = StoreLocation::Parse(c.text);
    EXPECT_EQ(location.GetKind(), c.kind);
    if (c.kind == StoreLocation::Kind::Sqlite) {
        EXPECT_EQ(location.Target(), c.target);
        EXPECT_EQ(location.Describe(), "sqlite:" + std::string(c.target));
    } else {
        EXPECT_EQ(location.Describe(), c.target);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, StoreLocationParse, ::testing::ValuesIn(kParseCases),
                         ::testing::PrintToStringParamName());

struct SecretCase {
    const char* name;
    const char* text;  // carrying the secret "s3cr3t", or an empty one
};

// Every spelling libpq takes a secret in, repeated, empty or not; libpq itself
// keeps only the last of repeated keywords, and a URI's empty password
// parameter hides the password of its user part.
const SecretCase kSecrets[] = {
    {"UserPart", "postgresql://station1:s3cr3t@db.example/velmora"},
    {"UserPartWithAnEmptyParameterAfter", "postgresql://station1:s3cr3t@db.example/velmora?password="},
    {"EmptyInTheUserPart", "postgresql://station1:@db.example/velmora"},
    {"Parameter", "postgres://db.example/velmora?password=s3cr3t"},
    {"ParameterRepeatedEmpty", "postgresql://db.example/velmora?password=s3cr3t&password="},
    {"ParameterEmpty", "postgresql://db.example/velmora?password="},
    {"ParameterNamePercentEncoded", "postgresql://db.example/velmora?pass%77ord=s3cr3t"},
    {"SslParameter", "postgresql://db.example/velmora?sslpassword=s3cr3t"},
    {"InAUriLibpqCannotRead", "postgresql://[::1/velmora?password=s3cr3t"},
    {"Keyword", "host=db.example password=s3cr3t"},
    {"KeywordRepeatedEmpty", "host=db.example password=s3cr3t password=''"},
    {"KeywordSpacedAndQuoted", "host=db.example password = 's3cr3t' dbname=velmora"},
    {"KeywordEmpty", "host=db.example password="},
    {"SslKeyword", "host=db.example sslpassword=s3cr3t"},
    {"KeywordPairsLibpqCannotRead", "host=db.example password=my s3cr3t"},
};

class StoreLocationSecret : public ::testing::TestWithParam<SecretCase> {};

TEST_P(StoreLocationSecret, IsRefusedWithoutBeingRepeated) {
    try {
        StoreLocation::Parse(GetParam().text);
        ADD_FAILURE() << "taken";
    } catch (const std::invalid_argument& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("carries a password"), std::string::npos) << message;
        EXPECT_EQ(message.find("s3cr3t"), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Spellings, StoreLocationSecret, ::testing::ValuesIn(kSecrets),
                         ::testing::PrintToStringParamName());

TEST(StoreLocationDefault, IsInTheStateFolder) {
    setenv("XDG_STATE_HOME", "/srv/state", 1);
    EXPECT_EQ(StoreLocation::Parse("").Target(), "/srv/state/velmora/station.db");
    setenv("XDG_STATE_HOME", "relative", 1);
    setenv("HOME", "/home/officer", 1);
    EXPECT_EQ(StoreLocation::Parse("").Target(), "/home/officer/.local/state/velmora/station.db");
    unsetenv("XDG_STATE_HOME");
}

// The process's working folder changed for as long as it lives.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : m_before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_before); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path m_before;
};

class StoreFileCheck : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // The reason CheckSqliteFile gives; empty when it takes the file.
    std::string Refusal(const std::string& path) const {
        try {
            StoreLocation::Parse("sqlite:" + path).CheckSqliteFile();
            return "";
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    }

    std::string m_root;
};

TEST_F(StoreFileCheck, CreatesPrivateFoldersAndFile) {
    const std::string path = m_root + "/state/velmora/station.db";
    EXPECT_EQ(Refusal(path), "");
    struct stat info {};
    ASSERT_EQ(stat((m_root + "/state/velmora").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700U);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600U);
}

TEST_F(StoreFileCheck, ARelativePathIsNamedByItsWholeFolder) {
    ASSERT_EQ(mkdir((m_root + "/shared").c_str(), 0777), 0);
    ASSERT_EQ(chmod((m_root + "/shared").c_str(), 0777), 0);
    const WorkingFolder shared(m_root + "/shared");
    const std::string here = std::filesystem::current_path().string();
    const StoreLocation location = StoreLocation::Parse("sqlite:./station.db");
    const std::string refusal = Refusal("station.db");
    EXPECT_EQ(location.Target(), here + "/station.db");
    EXPECT_EQ(location.Describe(), "sqlite:" + here + "/station.db");
    EXPECT_NE(refusal.find(here + ": the store's folder is writable by others"), std::string::npos)
        << refusal;
}

TEST_F(StoreFileCheck, RefusesWhatOthersCouldChangeOrPlant) {
    ASSERT_EQ(mkdir((m_root + "/shared").c_str(), 0777), 0);
    ASSERT_EQ(chmod((m_root + "/shared").c_str(), 0777), 0);
    EXPECT_NE(Refusal(m_root + "/shared/station.db").find("writable by others"), std::string::npos);

    ASSERT_EQ(symlink("/etc/passwd", (m_root + "/link.db").c_str()), 0);
    EXPECT_NE(Refusal(m_root + "/link.db").find("a link"), std::string::npos);

    ASSERT_EQ(mkfifo((m_root + "/fifo.db").c_str(), 0600), 0);
    EXPECT_NE(Refusal(m_root + "/fifo.db").find("not a regular file"), std::string::npos);

    const std::string open = m_root + "/open.db";
    ASSERT_EQ(Refusal(open), "");
    ASSERT_EQ(chmod(open.c_str(), 0666), 0);
    EXPECT_NE(Refusal(open).find("writable by others"), std::string::npos);

    const std::string logged = m_root + "/logged.db";
    ASSERT_EQ(symlink("/etc/passwd", (logged + "-wal").c_str()), 0);
    EXPECT_NE(Refusal(logged).find(logged + "-wal: the store's log is a link"), std::string::npos);
    ASSERT_EQ(unlink((logged + "-wal").c_str()), 0);
    ASSERT_EQ(Refusal(logged), "");
    ASSERT_EQ(close(::open((logged + "-shm").c_str(), O_WRONLY | O_CREAT, 0600)), 0);
    ASSERT_EQ(chmod((logged + "-shm").c_str(), 0666), 0);
    EXPECT_NE(Refusal(logged).find(logged + "-shm: the store's log is writable by others"),
              std::string::npos);
}

// A store restored readable by others, with the files SQLite keeps beside it:
// all are private once a station opens the store.
TEST_F(StoreFileCheck, TheStoreAndItsLogAreMadePrivate) {
    const std::string path = m_root + "/station.db";
    const Store first(StoreLocation::Parse("sqlite:" + path));
    const std::string files[] = {path, path + "-wal", path + "-shm"};
    for (const std::string& file : files) ASSERT_EQ(chmod(file.c_str(), 0644), 0) << file;
    const Store restored(StoreLocation::Parse("sqlite:" + path));
    for (const std::string& file : files) {
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 07777, 0600U) << file;
    }
}

}  // namespace
