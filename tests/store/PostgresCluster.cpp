/*
 * Runs a private PostgreSQL server out of a fresh temporary folder. Run checks for initdb, makes
 * the folder, hands it to the postgres user when running as root and runs initdb. Launch then
 * starts pg_ctl listening only on a Unix socket in that folder. Shared keeps one fast, non-durable
 * cluster for the whole program, while Start gives a caller a cluster of its own; both leave the
 * failure text and return null when a step fails. The destructor stops a running server and
 * deletes the folder; Superuser and CreateDatabase reach the server through psql over the socket.
 */
#include "tests/store/PostgresCluster.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

constexpr char kBin[] = "/usr/lib/postgresql/15/bin/";
constexpr char kSuperuser[] = "postgres";

// Filled by Shared's first call; before that call, Failure returns an empty string.
std::string g_failure;

bool IsRoot() { return geteuid() == 0; }

// Runs a server program: as the postgres user when we are root (the server
// refuses to run as root), else as ourselves.
ProgramRun RunServerProgram(std::vector<std::string> words, const std::string& folder) {
    // runuser switches to the postgres user for this one program and leaves the rest of the words
    // unchanged.
    if (IsRoot()) words.insert(words.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    return ProgramRun::Execute(words, folder + "/out", folder + "/err");
}

}  // namespace

PostgresCluster* PostgresCluster::Shared() {
    // A function-local static is started once, even under concurrent first calls, and destroyed at
    // program exit, which stops the server and removes its folder.
    static const std::unique_ptr<PostgresCluster> cluster = Start(false, g_failure);
    return cluster.get();
}

std::unique_ptr<PostgresCluster> PostgresCluster::Start(bool durable, std::string& failure) {
    std::unique_ptr<PostgresCluster> cluster(new PostgresCluster);
    cluster->m_durable = durable;
    failure = cluster->Run();
    // Resetting runs the destructor, which removes any folder Run made before it failed.
    if (!failure.empty()) cluster.reset();
    return cluster;
}

const std::string& PostgresCluster::Failure() { return g_failure; }

PostgresCluster::~PostgresCluster() { Stop(); }

std::string PostgresCluster::Run() {
    // Checked first, so that no folder is made on a machine without the server.
    if (access((std::string(kBin) + "initdb").c_str(), X_OK) != 0)
        return std::string("no PostgreSQL server: ") + kBin +
               "initdb is missing (scripts/deps.sh installs it)";
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-pg-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) return "no temporary folder for the cluster";
    m_folder = pattern;
    if (IsRoot()) {
        const passwd* postgres = getpwnam("postgres");
        if (!postgres) return "we are root and there is no postgres user to run the server as";
        // The server runs as postgres and must be able to write its data, log and socket into the
        // folder.
        if (chown(m_folder.c_str(), postgres->pw_uid, postgres->pw_gid) != 0)
            return "cannot give postgres the folder";
    }
    const std::string data = m_folder + "/data";
    // trust lets any local user connect as any role without a password, which Superuser and Uri
    // depend on; --no-sync skips flushing the new cluster to disk.
    const ProgramRun initdb = RunServerProgram({std::string(kBin) + "initdb", "-D", data, "-U", kSuperuser,
                                                "-A", "trust", "--no-sync", "-E", "UTF8"},
                                               m_folder);
    if (initdb.status != 0) return "initdb failed: " + initdb.err;
    return Launch();
}

std::string PostgresCluster::Launch() {
    // -w waits until the server accepts connections. listen_addresses='' turns off TCP, and fsync
    // is turned off unless the cluster was asked to be durable.
    const ProgramRun start = RunServerProgram({std::string(kBin) + "pg_ctl", "-D", m_folder + "/data", "-w",
                                               "-l", m_folder + "/server.log", "-o",
                                               "-c listen_addresses='' -c unix_socket_directories='" +
                                                   m_folder + "'" + (m_durable ? "" : " -c fsync=off"),
                                               "start"},
                                              m_folder);
    if (start.status != 0) return "pg_ctl start failed: " + start.err + start.out;
    m_running = true;
    return "";
}

bool PostgresCluster::StopServer() {
    const ProgramRun stop = RunServerProgram({std::string(kBin) + "pg_ctl", "-D", m_folder + "/data", "-w",
                                              "-m", "immediate", "stop"},
                                             m_folder);
    // The flag stays true only if the server was running and the stop failed; a server that never
    // ran also counts as stopped.
    m_running = m_running && stop.status != 0;
    return !m_running;
}

bool PostgresCluster::StartServer() { return Launch().empty(); }

void PostgresCluster::Stop() {
    if (m_running) StopServer();
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

std::string PostgresCluster::Uri(const std::string& database, const std::string& role) const {
    return "postgresql:///" + database + "?host=" + m_folder + "&user=" + role;
}

std::string PostgresCluster::Superuser(const std::string& database, const std::string& sql) const {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-psql-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return "no temporary folder";
    // -X skips any psqlrc file, and ON_ERROR_STOP makes failing SQL end with a nonzero status. The
    // output goes to a folder that is removed straight afterwards.
    const ProgramRun psql = ProgramRun::Execute({"/usr/bin/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h",
                                                 m_folder, "-U", kSuperuser, "-d", database, "-c", sql},
                                                pattern + "/out", pattern + "/err");
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return psql.status == 0 ? "" : "psql: " + psql.err;
}

std::string PostgresCluster::CreateDatabase() {
    // The process id and a counter keep names apart across concurrent test programs and repeated
    // calls. For example, pid 4242 on its third call gives "store4242_3"; the counter rises even
    // when creation fails.
    const std::string name = "store" + std::to_string(getpid()) + "_" + std::to_string(++m_databases);
    const std::string failure = Superuser("postgres", "CREATE ROLE " + name + " LOGIN");
    // Any failure gives an empty name; a role made before a failed CREATE DATABASE stays in the
    // cluster.
    if (!failure.empty()) return "";
    if (!Superuser("postgres", "CREATE DATABASE " + name + " OWNER " + name).empty()) return "";
    return name;
}
