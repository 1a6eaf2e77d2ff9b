/*
 * Wraps a SQLite connection and its prepared statements in owners that report failure through
 * return values instead of throwing. Database keeps the open error in m_openError, because a
 * failed open leaves no handle to ask. A Statement prepared without a handle, or whose prepare
 * failed, holds null: ok() is false, and step() reports neither a row nor done.
 */
#include "season/Sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace season::sql {

Database::~Database() {
    close();
}

Database::Database(Database&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

bool Database::open(const std::string& path) {
    close();
    // NOMUTEX puts the connection in SQLite's multi-thread mode, so one connection must be used by
    // one thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // A handle comes back even when the open fails: its message first.
        m_openError = m_db != nullptr ? sqlite3_errmsg(m_db) : "out of memory";
        close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Another process (a second program on the same folder) may hold the
    // write lock for a moment.
    sqlite3_busy_timeout(m_db, 5000);
    return true;
}

void Database::close() {
    if (m_db != nullptr) {
        // close_v2 defers the real close until outstanding statements are finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool Database::exec(std::string_view sql) {
    if (m_db == nullptr) {
        return false;
    }
    // Copied because a string_view need not end in NUL; sqlite3_exec runs every statement in the
    // text, which lets multi-statement schema steps go through one call.
    const std::string text(sql);
    return sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<std::int64_t> Database::integer(std::string_view sql) {
    Statement statement(*this, sql);
    if (!statement.ok() || !statement.step()) {
        return std::nullopt;
    }
    return statement.integer(0);
}

std::string Database::error() const {
    return m_db != nullptr ? std::string(sqlite3_errmsg(m_db))
                           : (m_openError.empty() ? std::string("not open") : m_openError);
}

Statement::Statement(Database& db, std::string_view sql) {
    // Prepares only the first statement of sql, by explicit length, so the view needs no
    // terminator.
    if (db.handle() != nullptr &&
        sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so callers may bind temporaries
    // that die right after the call.
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
    sqlite3_bind_blob(m_stmt, index, bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Statement::step() {
    if (m_stmt == nullptr) {
        m_done = false;
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    // Any result other than DONE or ROW leaves both false; that is how callers tell an error from
    // the end of the rows.
    m_done = rc == SQLITE_DONE;
    return rc == SQLITE_ROW;
}

bool Statement::run() {
    while (step()) {
    }
    const bool ok = m_done;
    // Reset also clears bindings, so each reuse must bind all parameters again; any left unbound
    // are NULL.
    reset();
    return ok;
}

void Statement::reset() {
    if (m_stmt != nullptr) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    m_done = false;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::string Statement::text(int column) const {
    // Text is fetched before its byte count, as SQLite needs for the count to match the converted
    // text; a NULL column gives an empty string.
    const auto* bytes = sqlite3_column_text(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    return bytes != nullptr
               ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size))
               : std::string();
}

std::string Statement::blob(int column) const {
    const void* bytes = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    return bytes != nullptr
               ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
               : std::string();
}

} // namespace season::sql
