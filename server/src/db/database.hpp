#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::db {

struct DatabaseOptions {
  std::filesystem::path path;
  // Reader connections for concurrent reads. 0: reads share the writer (one-shot commands).
  std::size_t readers = 4;
  std::chrono::milliseconds busy_timeout{5000};
  Synchronous synchronous = Synchronous::normal;
};

// One writer connection behind an application-level lock, and a small pool of read-only
// connections. SQLite admits a single writer anyway; letting several connections race for
// it ends in busy waits with half-second latency spikes, while queueing on our own lock keeps
// writes short and fair.
class Database {
 public:
  // Throws SqliteError when the file cannot be opened.
  explicit Database(DatabaseOptions options);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs `work` inside BEGIN IMMEDIATE ... COMMIT on the writer. Anything thrown rolls the
  // whole transaction back and is rethrown: a write is all or nothing. Not reentrant.
  template <class Work>
  auto write(Work&& work) -> std::invoke_result_t<Work&, Connection&> {
    std::lock_guard lock(writer_mutex_);
    return in_transaction(*writer_, "BEGIN IMMEDIATE", std::forward<Work>(work));
  }

  // Runs `work` on a reader inside one read transaction, so it sees a single snapshot.
  template <class Work>
  auto read(Work&& work) -> std::invoke_result_t<Work&, Connection&> {
    if (readers_.empty()) {
      std::lock_guard lock(writer_mutex_);
      return in_transaction(*writer_, "BEGIN", std::forward<Work>(work));
    }
    ReaderLease lease(*this);
    return in_transaction(lease.connection(), "BEGIN", std::forward<Work>(work));
  }

  const DatabaseOptions& options() const { return options_; }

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

  DatabaseOptions options_;
  std::mutex writer_mutex_;
  std::unique_ptr<Connection> writer_;  // declared before the readers: closed last

  std::mutex readers_mutex_;
  std::condition_variable reader_free_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::vector<Connection*> idle_readers_;
};

}  // namespace tobaro::db
