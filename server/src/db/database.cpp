#include "db/database.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string_view>

#include "domain/refusal.hpp"

namespace tobaro::db {

Database::Database(DatabaseOptions options) : options_(std::move(options)) {
  if (!options_.postgres.empty()) {
    engine_ = Engine::postgres;
    pool_size_ = std::max<std::size_t>(1, options_.readers + 4);
    // One connection now, so that a wrong address fails at start rather than at first use.
    idle_pool_.push_back(
        std::make_unique<Connection>(Connection::open_postgres(options_.postgres)));
    pool_open_ = 1;
    return;
  }
  ConnectionOptions writer_options{options_.busy_timeout, options_.synchronous, false};
  writer_ = std::make_unique<Connection>(Connection::open(options_.path, writer_options));
  // Readers open after the writer has put the file in WAL mode.
  ConnectionOptions reader_options{options_.busy_timeout, options_.synchronous, true};
  for (std::size_t i = 0; i < options_.readers; ++i) {
    readers_.push_back(
        std::make_unique<Connection>(Connection::open(options_.path, reader_options)));
    idle_readers_.push_back(readers_.back().get());
  }
  if (!readers_.empty()) {
    checkpointer_ = std::make_unique<Connection>(Connection::open(options_.path, writer_options));
    // Replaces SQLite's own checkpoint after the commit that crosses its threshold.
    sqlite3_wal_hook(writer_->handle(), &Database::on_wal_commit, this);
    checkpoint_thread_ = std::thread([this] { checkpoint_loop(); });
  }
}

Database::~Database() {
  if (checkpoint_thread_.joinable()) {
    {
      std::lock_guard lock(checkpoint_mutex_);
      stopping_ = true;
    }
    checkpoint_wanted_.notify_one();
    checkpoint_thread_.join();
  }
  checkpointer_.reset();
  idle_pool_.clear();
  idle_readers_.clear();
  readers_.clear();
  writer_.reset();
}

void Database::rollback(Connection& connection) noexcept {
  if (!connection.in_transaction()) return;
  try {
    connection.exec("ROLLBACK");
  } catch (...) {
    // SQLite rolls back an open transaction itself when the connection is next used or closed;
    // a PostgreSQL connection still in a transaction is not put back in the pool.
  }
}

namespace {

// SQLite's own default threshold, in log pages.
constexpr int kCheckpointPages = 1000;

// Enough to share one sync among every till of a busy shop; few enough that the last write
// of a batch does not wait long behind the others.
constexpr std::size_t kMaxBatch = 64;

}  // namespace

namespace {

// Races lost on PostgreSQL are retried this many times in all, with a short random pause
// that grows, so that the writers that collided do not collide again.
constexpr int kWriteAttempts = 6;

constexpr std::string_view kBusyText =
    "Le service est très sollicité en ce moment. Veuillez réessayer dans un instant.";
constexpr std::string_view kUnreachableText =
    "La base de données est momentanément injoignable. Veuillez réessayer dans un instant.";

void pause_before_retry(int attempt) {
  thread_local std::minstd_rand random{std::random_device{}()};
  const int ceiling = 2 << std::min(attempt, 6);  // 4, 8, 16... ms
  std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % ceiling));
}

bool lost_a_race(Failure failure) {
  return failure == Failure::serialization || failure == Failure::deadlock ||
         failure == Failure::unique_violation;
}

}  // namespace

Connection Database::open_reader() const {
  if (engine_ == Engine::postgres) {
    try {
      return Connection::open_postgres(options_.postgres);
    } catch (const DatabaseError& error) {
      if (error.failure() != Failure::connection) throw;
      throw domain::Refusal(503, std::string(kUnreachableText))
          .with_retry_after(std::chrono::seconds(1));
    }
  }
  return Connection::open(options_.path,
                          ConnectionOptions{options_.busy_timeout, options_.synchronous, true});
}

Database::PoolLease::PoolLease(Database& db) : db_(db) {
  std::unique_lock lock(db_.pool_mutex_);
  db_.pool_free_.wait(lock,
                      [&] { return !db_.idle_pool_.empty() || db_.pool_open_ < db_.pool_size_; });
  if (!db_.idle_pool_.empty()) {
    connection_ = std::move(db_.idle_pool_.back());
    db_.idle_pool_.pop_back();
    return;
  }
  ++db_.pool_open_;
  lock.unlock();
  try {
    connection_ = std::make_unique<Connection>(Connection::open_postgres(db_.options_.postgres));
  } catch (...) {
    lock.lock();
    --db_.pool_open_;
    db_.pool_free_.notify_one();
    throw;
  }
}

Database::PoolLease::~PoolLease() {
  {
    std::lock_guard lock(db_.pool_mutex_);
    if (broken_ || !connection_ || connection_->in_transaction()) {
      --db_.pool_open_;
    } else {
      db_.idle_pool_.push_back(std::move(connection_));
    }
  }
  connection_.reset();
  db_.pool_free_.notify_one();
}

void Database::run_pooled_write(const std::function<void(Connection&)>& work) {
  for (int attempt = 1;; ++attempt) {
    {
      PoolLease lease(*this);
      Connection& c = lease.connection();
      bool committing = false;
      try {
        c.exec("BEGIN");
        work(c);
        committing = true;
        c.exec("COMMIT");
        return;
      } catch (const DatabaseError& error) {
        rollback(c);
        if (error.failure() == Failure::connection) {
          lease.discard();
          // Before COMMIT nothing was kept: the write runs again on a fresh connection (an
          // idle one the server or a proxy had closed). Whether a COMMIT that lost its
          // connection took effect is unknown: that one is never run again on our own; the
          // till's idempotency key makes its own retry safe.
          if (committing || attempt >= kWriteAttempts) {
            throw domain::Refusal(503, std::string(kUnreachableText))
                .with_retry_after(std::chrono::seconds(1));
          }
          continue;
        }
        if (!lost_a_race(error.failure())) throw;
        if (attempt >= kWriteAttempts) {
          if (error.failure() == Failure::unique_violation) throw;
          throw domain::Refusal(503, std::string(kBusyText))
              .with_retry_after(std::chrono::seconds(1));
        }
      } catch (...) {
        rollback(c);
        throw;
      }
    }
    pause_before_retry(attempt);
  }
}

void Database::run_pooled_read(const std::function<void(Connection&)>& work) {
  // A read changes nothing: one more try on a fresh connection when the first one had died
  // (the server restarted, a proxy dropped it).
  for (int attempt = 1;; ++attempt) {
    PoolLease lease(*this);
    Connection& c = lease.connection();
    try {
      c.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
      work(c);
      c.exec("COMMIT");
      return;
    } catch (const DatabaseError& error) {
      rollback(c);
      if (error.failure() != Failure::connection) throw;
      lease.discard();
      if (attempt >= 2) {
        throw domain::Refusal(503, std::string(kUnreachableText))
            .with_retry_after(std::chrono::seconds(1));
      }
    } catch (...) {
      rollback(c);
      throw;
    }
  }
}

void Database::run_write(const std::function<void(Connection&)>& work) {
  if (engine_ == Engine::postgres) {
    run_pooled_write(work);
    return;
  }
  PendingWrite pending{&work};
  std::unique_lock lock(queue_mutex_);
  queue_.push_back(&pending);
  while (!pending.done) {
    if (committing_) {
      write_done_.wait(lock);
      continue;
    }
    committing_ = true;
    const std::size_t taken = std::min(queue_.size(), kMaxBatch);
    std::vector<PendingWrite*> batch(queue_.begin(), queue_.begin() + taken);
    queue_.erase(queue_.begin(), queue_.begin() + taken);
    lock.unlock();
    commit_batch(batch);
    lock.lock();
    for (PendingWrite* done : batch) done->done = true;
    committing_ = false;
    write_done_.notify_all();
  }
  if (pending.error) std::rethrow_exception(pending.error);
}

void Database::commit_batch(const std::vector<PendingWrite*>& batch) {
  std::lock_guard writer_lock(writer_mutex_);
  Connection& c = *writer_;
  std::vector<PendingWrite*> written;
  // Everything written in the open transaction is lost: tell each of its writers.
  const auto abandon = [&](std::exception_ptr error) {
    rollback(c);
    for (PendingWrite* lost : written) lost->error = error;
    written.clear();
  };
  std::size_t next = 0;
  while (next < batch.size()) {
    try {
      c.exec("BEGIN IMMEDIATE");
    } catch (...) {
      for (; next < batch.size(); ++next) batch[next]->error = std::current_exception();
      return;
    }
    for (; next < batch.size(); ++next) {
      PendingWrite* pending = batch[next];
      try {
        c.exec("SAVEPOINT ecriture");
        (*pending->work)(c);
        c.exec("RELEASE ecriture");
        written.push_back(pending);
      } catch (...) {
        pending->error = std::current_exception();
        try {
          if (!c.in_transaction()) throw;  // SQLite dropped the whole transaction
          c.exec("ROLLBACK TO ecriture");
          c.exec("RELEASE ecriture");
        } catch (...) {
          abandon(std::current_exception());
          ++next;
          break;  // the rest in a new transaction
        }
      }
    }
    if (!c.in_transaction()) continue;
    try {
      c.exec("COMMIT");
      written.clear();
    } catch (...) {
      abandon(std::current_exception());
    }
  }
}

int Database::on_wal_commit(void* self, sqlite3*, const char*, int pages) {
  if (pages >= kCheckpointPages) {
    auto* db = static_cast<Database*>(self);
    {
      std::lock_guard lock(db->checkpoint_mutex_);
      db->checkpoint_due_ = true;
    }
    db->checkpoint_wanted_.notify_one();
  }
  return SQLITE_OK;
}

void Database::checkpoint_loop() {
  std::unique_lock lock(checkpoint_mutex_);
  while (true) {
    checkpoint_wanted_.wait(lock, [this] { return stopping_ || checkpoint_due_; });
    if (stopping_) return;
    checkpoint_due_ = false;
    lock.unlock();
    // Passive: copies what no reader still needs, alongside the writer, without waiting.
    sqlite3_wal_checkpoint_v2(checkpointer_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                              nullptr);
    lock.lock();
  }
}

Database::ReaderLease::ReaderLease(Database& db) : db_(db) {
  std::unique_lock lock(db_.readers_mutex_);
  db_.reader_free_.wait(lock, [&] { return !db_.idle_readers_.empty(); });
  connection_ = db_.idle_readers_.back();
  db_.idle_readers_.pop_back();
}

Database::ReaderLease::~ReaderLease() {
  {
    std::lock_guard lock(db_.readers_mutex_);
    db_.idle_readers_.push_back(connection_);
  }
  db_.reader_free_.notify_one();
}

}  // namespace tobaro::db
