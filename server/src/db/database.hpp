#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::db {

struct DatabaseOptions {
  // The SQLite file, unless `postgres` is set.
  std::filesystem::path path;
  // A PostgreSQL address (libpq connection string); when set, the database is that server's.
  std::string postgres;
  // SQLite: reader connections for concurrent reads; 0: reads share the writer (one-shot
  // commands). PostgreSQL: the pool holds readers + 4 connections (at least 1), shared by
  // reads and writes.
  std::size_t readers = 4;
  std::chrono::milliseconds busy_timeout{5000};
  Synchronous synchronous = Synchronous::full;
};

// SQLite: one writer connection behind an application-level lock, and a small pool of read-only
// connections. SQLite admits a single writer anyway; letting several connections race for
// it ends in busy waits with half-second latency spikes, while queueing on our own lock keeps
// writes short and fair.
//
// Writes that queue up while one commit is syncing share the next transaction (group commit):
// each runs inside its own savepoint, so it still succeeds or fails alone, and no caller gets
// its answer before the commit that holds its write is durable. With readers (a serving
// process), the log is copied back into the file by a thread of its own rather than inside
// the commit that crosses the threshold, so no write waits behind a checkpoint.
//
// PostgreSQL: a bounded pool of connections; each write runs in its own READ COMMITTED
// transaction, several at once (row locks and conditional updates keep them apart). A write
// that loses a race (serialization failure, deadlock, a duplicate key another instance wrote
// first) is undone and run again, a bounded number of times; then the caller gets a 503
// "try again". So on PostgreSQL `work` may run more than once: it must not touch anything
// outside the database.
class Database {
 public:
  // Throws SqliteError when the file cannot be opened.
  explicit Database(DatabaseOptions options);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs `work` on the writer inside a transaction (BEGIN IMMEDIATE) and returns once it is
  // committed. Anything thrown undoes everything `work` wrote and is rethrown: a write is all
  // or nothing. `work` may run on another caller's thread. Not reentrant.
  template <class Work>
  auto write(Work&& work) -> std::invoke_result_t<Work&, Connection&> {
    using Result = std::invoke_result_t<Work&, Connection&>;
    if constexpr (std::is_void_v<Result>) {
      run_write([&](Connection& c) { work(c); });
    } else {
      std::optional<Result> result;
      run_write([&](Connection& c) { result.emplace(work(c)); });
      return std::move(*result);
    }
  }

  // Runs `work` on a reader inside one read transaction, so it sees a single snapshot.
  template <class Work>
  auto read(Work&& work) -> std::invoke_result_t<Work&, Connection&> {
    if (engine_ == Engine::postgres) {
      using Result = std::invoke_result_t<Work&, Connection&>;
      if constexpr (std::is_void_v<Result>) {
        run_pooled_read([&](Connection& c) { work(c); });
        return;
      } else {
        std::optional<Result> result;
        run_pooled_read([&](Connection& c) { result.emplace(work(c)); });
        return std::move(*result);
      }
    } else if (readers_.empty()) {
      std::lock_guard lock(writer_mutex_);
      return in_transaction(*writer_, "BEGIN", std::forward<Work>(work));
    }
    ReaderLease lease(*this);
    return in_transaction(lease.connection(), "BEGIN", std::forward<Work>(work));
  }

  const DatabaseOptions& options() const { return options_; }
  Engine engine() const { return engine_; }
  // A connection of its own, outside the pool and the writer's discipline, for work that
  // holds one snapshot for long (the backup's stream). SQLite: read-only.
  Connection open_reader() const;

 private:
  class ReaderLease {
   public:
    explicit ReaderLease(Database& db);
    ~ReaderLease();
    ReaderLease(const ReaderLease&) = delete;
    ReaderLease& operator=(const ReaderLease&) = delete;
    Connection& connection() { return *connection_; }

   private:
    Database& db_;
    Connection* connection_;
  };

  template <class Work>
  static auto in_transaction(Connection& connection, const char* begin, Work&& work)
      -> std::invoke_result_t<Work&, Connection&> {
    connection.exec(begin);
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<Work&, Connection&>>) {
        work(connection);
        connection.exec("COMMIT");
      } else {
        auto result = work(connection);
        connection.exec("COMMIT");
        return result;
      }
    } catch (...) {
      rollback(connection);
      throw;
    }
  }

  static void rollback(Connection& connection) noexcept;

  // PostgreSQL.
  class PoolLease {
   public:
    explicit PoolLease(Database& db);
    ~PoolLease();
    PoolLease(const PoolLease&) = delete;
    PoolLease& operator=(const PoolLease&) = delete;
    Connection& connection() { return *connection_; }
    // The connection failed under us: closed rather than put back.
    void discard() { broken_ = true; }

   private:
    Database& db_;
    std::unique_ptr<Connection> connection_;
    bool broken_ = false;
  };
  void run_pooled_write(const std::function<void(Connection&)>& work);
  void run_pooled_read(const std::function<void(Connection&)>& work);

  struct PendingWrite {
    const std::function<void(Connection&)>* work;
    std::exception_ptr error;
    bool done = false;
  };
  void run_write(const std::function<void(Connection&)>& work);
  void commit_batch(const std::vector<PendingWrite*>& batch);
  static int on_wal_commit(void* self, sqlite3* db, const char* name, int pages);
  void checkpoint_loop();

  DatabaseOptions options_;
  Engine engine_ = Engine::sqlite;

  std::mutex pool_mutex_;
  std::condition_variable pool_free_;
  std::vector<std::unique_ptr<Connection>> idle_pool_;
  std::size_t pool_open_ = 0;  // idle and leased
  std::size_t pool_size_ = 0;

  std::mutex writer_mutex_;
  std::unique_ptr<Connection> writer_;  // declared before the readers: closed last

  // Writes waiting for a transaction; the caller that finds no batch running commits the next.
  std::mutex queue_mutex_;
  std::condition_variable write_done_;
  std::vector<PendingWrite*> queue_;
  bool committing_ = false;

  std::unique_ptr<Connection> checkpointer_;
  std::mutex checkpoint_mutex_;
  std::condition_variable checkpoint_wanted_;
  bool checkpoint_due_ = false;
  bool stopping_ = false;
  std::thread checkpoint_thread_;

  std::mutex readers_mutex_;
  std::condition_variable reader_free_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::vector<Connection*> idle_readers_;
};

}  // namespace tobaro::db
