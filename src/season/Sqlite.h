#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace season::sql {

// A connection to one SQLite file, closed with the object. Nothing here
// throws: every call that can fail says so, and error() gives SQLite's
// message of the last failure.
class Database {
public:
    Database() = default;
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or creates) the file for reading and writing; false with
    // error() set when it cannot be.
    [[nodiscard]] bool open(const std::string& path);
    [[nodiscard]] bool isOpen() const { return m_db != nullptr; }
    void close();

    // Runs statements without results; false with error() set.
    [[nodiscard]] bool exec(std::string_view sql);
    // The first column of the first row of a query, as an integer; nullopt
    // when the query fails or gives no row.
    [[nodiscard]] std::optional<std::int64_t> integer(std::string_view sql);

    [[nodiscard]] std::string error() const;
    [[nodiscard]] sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    std::string m_openError;
};

// One prepared statement; binds count from 1 as SQLite's do, columns from 0.
class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    [[nodiscard]] bool ok() const { return m_stmt != nullptr; }

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bindBlob(int index, std::string_view bytes);
    Statement& bindNull(int index);

    // Steps once: true while a row is there. done() tells a finished
    // statement from a failed one.
    [[nodiscard]] bool step();
    [[nodiscard]] bool done() const { return m_done; }
    // Runs a statement without results to its end and resets it for the
    // next binds; false when it failed.
    [[nodiscard]] bool run();
    void reset();

    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] std::string blob(int column) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_done = false;
};

} // namespace season::sql
