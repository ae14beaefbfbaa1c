#include "db/database.hpp"

namespace tobaro::db {

Database::Database(DatabaseOptions options) : options_(std::move(options)) {
  ConnectionOptions writer_options{options_.busy_timeout, options_.synchronous, false};
  writer_ = std::make_unique<Connection>(Connection::open(options_.path, writer_options));
  // Readers open after the writer has put the file in WAL mode.
  ConnectionOptions reader_options{options_.busy_timeout, options_.synchronous, true};
  for (std::size_t i = 0; i < options_.readers; ++i) {
    readers_.push_back(
        std::make_unique<Connection>(Connection::open(options_.path, reader_options)));
    idle_readers_.push_back(readers_.back().get());
  }
}

Database::~Database() {
  idle_readers_.clear();
  readers_.clear();
  writer_.reset();
}

void Database::rollback(Connection& connection) noexcept {
  if (!connection.in_transaction()) return;
  try {
    connection.exec("ROLLBACK");
  } catch (...) {
    // SQLite rolls back an open transaction itself when the connection is next used or closed.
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
