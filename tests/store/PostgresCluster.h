#pragma once

#include <memory>
#include <string>

// A throwaway PostgreSQL cluster for one test program: initdb and pg_ctl from
// the Debian server package, run as the postgres user when we are root, in a
// temporary folder, listening only on a Unix socket there. Stopped and removed
// when the program ends.
class PostgresCluster {
public:
    // The program's cluster, started on first use; null when none can be
    // started, with the reason in Failure().
    static PostgresCluster* Shared();
    static const std::string& Failure();
    // A cluster of its own; durable: it flushes every commit to the disk, as a
    // real server does (the tests' cluster does not, to be quick). Null when
    // none can be started, with the reason in failure.
    static std::unique_ptr<PostgresCluster> Start(bool durable, std::string& failure);

    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Stops the server as a restart or a crash would, its databases kept;
    // false when it did not stop.
    bool StopServer();
    // Starts it again; false when it did not start.
    bool StartServer();
    // The folder of the server's Unix socket, its host for libpq.
    const std::string& SocketFolder() const { return m_folder; }
    // A libpq URI for database as role, over the socket.
    std::string Uri(const std::string& database, const std::string& role) const;
    // Runs SQL through psql as the cluster's superuser in database; psql's
    // complaint, empty when it ran.
    std::string Superuser(const std::string& database, const std::string& sql) const;
    // A fresh database owned by a fresh role; the role's name is the database's.
    std::string CreateDatabase();

private:
    PostgresCluster() = default;
    // Empty when it started, else why not.
    std::string Run();
    // Empty when the server started, else why not.
    std::string Launch();
    void Stop();

    std::string m_folder;
    bool m_durable = false;
    bool m_running = false;
    int m_databases = 0;
};
