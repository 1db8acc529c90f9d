// libtavilon-db.so, tavilon-info's database module (Linux): inventory --db into SQLite
// through libsqlite3 and into PostgreSQL through libpq. The tool loads it only when --db
// is given (host/info/inventory_db_posix.cpp), so that the many runs of the tool that
// replay captures never load the client libraries. Every value goes to the database as a
// statement parameter; only the view's definition is SQL made here, from the column
// paths' keys (the key table's ASCII names) and names.
#include "host/info/inventory_db.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// The two stores share their schema and view text as far as they can; SummaryView takes this to
// pick the aggregate that joins texts, which has a different name and ordering syntax in each
// database.
enum class Dialect { kSqlite, kPostgres };

// Wraps text as an SQL string literal, doubling quotes inside it: it's becomes 'it''s'. Needed
// because a view's definition takes no statement parameters, so the keys must stand in its text.
std::string SqlLiteral(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// The same for an identifier, with double quotes: a"b becomes "a""b". Quoting also keeps the
// column's case in PostgreSQL and lets a name hold spaces or be a reserved word.
std::string SqlName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// IF NOT EXISTS leaves a table that is already there as it is, so a column changed here does not
// reach databases made earlier. An item's id is unique within its machine, not in the table, hence
// the two-part primary key.
const char* const kSchemaSqlite[] = {
    "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS machines(id INTEGER PRIMARY KEY, source TEXT NOT NULL UNIQUE, "
    "content_hash TEXT NOT NULL, imported TEXT NOT NULL, os_identity TEXT)",
    "CREATE TABLE IF NOT EXISTS items(machine INTEGER NOT NULL REFERENCES machines(id) ON "
    "DELETE CASCADE, id INTEGER NOT NULL, parent INTEGER, position INTEGER NOT NULL, key TEXT, "
    "label INTEGER, name TEXT NOT NULL, value TEXT, missing TEXT, normalized TEXT, "
    "PRIMARY KEY(machine, id))",
};
// The same tables with PostgreSQL's types. Names must stay in step with the SQLite schema, since
// SummaryView and kIndexes are written once for both.
const char* const kSchemaPostgres[] = {
    "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS machines(id BIGSERIAL PRIMARY KEY, source TEXT NOT NULL UNIQUE, "
    "content_hash TEXT NOT NULL, imported TEXT NOT NULL, os_identity TEXT)",
    "CREATE TABLE IF NOT EXISTS items(machine BIGINT NOT NULL REFERENCES machines(id) ON "
    "DELETE CASCADE, id BIGINT NOT NULL, parent BIGINT, position BIGINT NOT NULL, key TEXT, "
    "label BIGINT, name TEXT NOT NULL, value TEXT, missing TEXT, normalized TEXT, "
    "PRIMARY KEY(machine, id))",
};
// Lookups by key (and by key and value: "which machine has this serial number").
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS items_key ON items(key, machine)",
    "CREATE INDEX IF NOT EXISTS items_key_value ON items(key, value)",
};

std::string NewerSchema(const std::string& where, int version) {
  return where + ": the database's schema is version " + std::to_string(version) +
         ", newer than this program's " + std::to_string(kInventorySchemaVersion) +
         ": use a newer tavilon-info";
}

// The view: a row per machine, a column per inventory column, each the standard form or
// value of every item of its key path joined by "; " in tree order, as the CSV has it.
std::string SummaryView(Dialect dialect, const std::vector<InventoryColumn>& columns) {
  // Each column becomes a scalar subquery on the machine's row, so a machine without any matching
  // item still has its row. The column order is that of columns.
  std::string sql = "CREATE VIEW machine_summary AS SELECT m.id AS machine";
  for (const InventoryColumn& column : columns) {
    sql += ", ";
    if (column.path == "source") {
      sql += "m.source";
    } else if (column.path == "os") {
      sql += "COALESCE(m.os_identity, '')";
    } else {
      // i0 is the item whose text is shown, and each further alias is the parent of the one
      // before. For keys {A, B}, i0 has key B and is joined to i1, its parent, with key keys[2 - 1
      // - 1] = A. The topmost alias has no condition on its own parent, so the path may begin at
      // any depth. The keys must not be empty, as back() is taken.
      std::string from = "items i0";
      std::string where = "i0.machine = m.id AND i0.key = " + SqlLiteral(column.keys.back());
      for (size_t k = 1; k < column.keys.size(); ++k) {
        const std::string me = "i" + std::to_string(k), child = "i" + std::to_string(k - 1);
        from += " JOIN items " + me + " ON " + me + ".machine = " + child + ".machine AND " +
                me + ".id = " + child + ".parent";
        where += " AND " + me + ".key = " + SqlLiteral(column.keys[column.keys.size() - 1 - k]);
      }
      // normalized is null when an item has no standard form, and value is null when it is
      // missing. Such an item still adds an empty text to the list: A, a missing value and B give
      // "A; ; B".
      const std::string text = "COALESCE(i0.normalized, i0.value, '')";
      // Ordering by i0.id gives tree order, because Put numbers the items by their place in the
      // list. PostgreSQL sorts inside the aggregate, SQLite in an inner query. The outer COALESCE
      // turns the null of an aggregate without rows into an empty text.
      if (dialect == Dialect::kPostgres) {
        sql += "COALESCE((SELECT string_agg(" + text + ", '; ' ORDER BY i0.id) FROM " + from +
               " WHERE " + where + "), '')";
      } else {
        sql += "COALESCE((SELECT group_concat(t, '; ') FROM (SELECT " + text + " AS t FROM " +
               from + " WHERE " + where + " ORDER BY i0.id)), '')";
      }
    }
    sql += " AS " + SqlName(ColumnSqlName(column));
  }
  return sql + " FROM machines m";
}

// An item's texts in the order of the items table's columns after machine, id and parent.
struct ItemRow {
  std::string position, key, label, name, value, missing, normalized;
};
// The item pointer is followed without a check, so it must be set and its JSON must still be
// alive. Numbers are turned to text here too; the SQLite store binds the position from the flat
// item instead and turns the label back into a number.
ItemRow RowOf(const FlatItem& flat) {
  const nlohmann::json& item = *flat.item;
  return ItemRow{std::to_string(flat.position), ItemText(item, "key"), ItemText(item, "label"),
                 ItemText(item, "name"),        ItemText(item, "value"),
                 ItemText(item, "missing"),     ItemText(item, "normalized")};
}

// ---- SQLite -----------------------------------------------------------------------------

class SqliteStore : public InventoryStore {
 public:
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
  // ones. After an Open that stopped early some of them are null. A transaction still open is
  // rolled back by the close.
  ~SqliteStore() override {
    for (sqlite3_stmt* s : {find_, insertMachine_, updateMachine_, deleteItems_, insertItem_})
      if (s) sqlite3_finalize(s);
    if (db_) sqlite3_close(db_);
  }

  bool Open(const std::string& path, const std::vector<InventoryColumn>& columns,
            std::string* error) {
    path_ = path;
    // On failure SQLite usually still hands out a handle, from which Fail reads the message and
    // which the destructor closes.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
      return Fail(error);
    sqlite3_busy_timeout(db_, 10000);
    // A cache of 64 MiB keeps the indexes' pages of a large import in memory.
    for (const char* sql : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL",
                            "PRAGMA synchronous = NORMAL", "PRAGMA cache_size = -65536"})
      if (!Exec(sql, error)) return false;
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    if (!ExecAll(kSchemaSqlite, error)) return false;
    int version = 0;
    // Read after the tables are made, so that meta exists. A new database has no version row and
    // leaves version at 0, which passes the check.
    if (!ReadVersion(&version, error)) return false;
    if (version > kInventorySchemaVersion) {
      // The rollback also takes back any table just created. Its own message, if it fails, is
      // overwritten by the one about the schema, which is what the user needs.
      Exec("ROLLBACK", error);
      *error = NewerSchema(path, version);
      return false;
    }
    if (!ExecAll(kIndexes, error)) return false;
    sqlite3_stmt* setVersion = nullptr;
    if (!Prepare("INSERT OR REPLACE INTO meta(name, value) VALUES('schema', ?)", &setVersion,
                 error))
      return false;
    sqlite3_bind_int(setVersion, 1, kInventorySchemaVersion);
    // The result is kept so that the statement can be finalized on both outcomes before the check.
    const int stepped = sqlite3_step(setVersion);
    sqlite3_finalize(setVersion);
    if (stepped != SQLITE_DONE) return Fail(error);
    // The view is made anew at every Open because its columns come from the caller's list.
    // Dropping and creating it in one transaction means that other connections do not see the
    // database without it.
    if (!Exec("DROP VIEW IF EXISTS machine_summary", error) ||
        !Exec(SummaryView(Dialect::kSqlite, columns), error) || !Exec("COMMIT", error))
      return false;
    // Prepared after the commit because SQLite resolves table names when it prepares, so the
    // tables must exist. Put then reuses these five statements for every machine.
    return Prepare("SELECT id, content_hash FROM machines WHERE source = ?", &find_, error) &&
           Prepare("INSERT INTO machines(source, content_hash, imported, os_identity) "
                   "VALUES(?, ?, ?, ?)",
                   &insertMachine_, error) &&
           Prepare("UPDATE machines SET content_hash = ?, imported = ?, os_identity = ? "
                   "WHERE id = ?",
                   &updateMachine_, error) &&
           Prepare("DELETE FROM items WHERE machine = ?", &deleteItems_, error) &&
           Prepare("INSERT INTO items(machine, id, parent, position, key, label, name, value, "
                   "missing, normalized) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   &insertItem_, error);
  }

  // Put reads before it writes. With a plain BEGIN the lock would have to be upgraded in between,
  // which can fail as busy without waiting; IMMEDIATE waits here instead.
  bool Begin(std::string* error) override { return Exec("BEGIN IMMEDIATE", error); }

  bool Put(const Machine& machine, const std::vector<FlatItem>& items,
           const std::string& importTime, bool* changed, std::string* error) override {
    *changed = false;
    // A statement that has been stepped must be reset before it can be bound again; the same holds
    // for the other statements below.
    sqlite3_reset(find_);
    BindText(find_, 1, machine.source);
    int64_t id = 0;
    bool known = false;
    const int found = sqlite3_step(find_);
    // An equal hash ends the call with nothing written: the items, the import time and changed =
    // false all stay. The hash's text belongs to the statement and is compared before the next
    // step or reset.
    if (found == SQLITE_ROW) {
      known = true;
      id = sqlite3_column_int64(find_, 0);
      const unsigned char* hash = sqlite3_column_text(find_, 1);
      if (hash && machine.contentHash == reinterpret_cast<const char*>(hash)) return true;
    } else if (found != SQLITE_DONE) {
      return Fail(error);
    }
    *changed = true;
    // A known source keeps its machine id and has its items replaced as a whole. The old ones must
    // go first, or the new rows would clash with them on PRIMARY KEY(machine, id).
    if (known) {
      sqlite3_reset(updateMachine_);
      BindText(updateMachine_, 1, machine.contentHash);
      BindText(updateMachine_, 2, importTime);
      BindOptional(updateMachine_, 3, machine.osIdentity);
      sqlite3_bind_int64(updateMachine_, 4, id);
      if (sqlite3_step(updateMachine_) != SQLITE_DONE) return Fail(error);
      sqlite3_reset(deleteItems_);
      sqlite3_bind_int64(deleteItems_, 1, id);
      if (sqlite3_step(deleteItems_) != SQLITE_DONE) return Fail(error);
    } else {
      sqlite3_reset(insertMachine_);
      BindText(insertMachine_, 1, machine.source);
      BindText(insertMachine_, 2, machine.contentHash);
      BindText(insertMachine_, 3, importTime);
      BindOptional(insertMachine_, 4, machine.osIdentity);
      if (sqlite3_step(insertMachine_) != SQLITE_DONE) return Fail(error);
      // machines.id is an alias of the rowid, so this is the new machine's id. It must be read
      // before the loop, as every inserted item changes the last rowid.
      id = sqlite3_last_insert_rowid(db_);
    }
    // The index i is the item's id, and parent is an index into the same list, which is what the
    // view's joins rely on. Bindings survive a reset, so all ten parameters are set for every row,
    // null included; otherwise a row would inherit the one before it.
    for (size_t i = 0; i < items.size(); ++i) {
      const ItemRow row = RowOf(items[i]);
      sqlite3_stmt* s = insertItem_;
      sqlite3_reset(s);
      sqlite3_bind_int64(s, 1, id);
      sqlite3_bind_int64(s, 2, static_cast<int64_t>(i));
      if (items[i].parent < 0) {
        sqlite3_bind_null(s, 3);
      } else {
        sqlite3_bind_int64(s, 3, items[i].parent);
      }
      sqlite3_bind_int64(s, 4, items[i].position);
      BindOptional(s, 5, row.key);
      // An item without a label has an empty text, which stoll would not accept.
      if (row.label.empty()) {
        sqlite3_bind_null(s, 6);
      } else {
        sqlite3_bind_int64(s, 6, std::stoll(row.label));
      }
      BindText(s, 7, row.name);
      // A missing value is null, with missing naming why.
      if (row.missing.empty()) {
        // An empty value that is not missing is stored as an empty text, so it can be told from
        // null.
        BindText(s, 8, row.value);
      } else {
        sqlite3_bind_null(s, 8);
      }
      BindOptional(s, 9, row.missing);
      BindOptional(s, 10, row.normalized);
      if (sqlite3_step(s) != SQLITE_DONE) return Fail(error);
    }
    return true;
  }

  // Answers false after a rollback even when the rollback worked, so that the result tells whether
  // the data was kept. A rollback that works leaves error alone, and the message of the failed Put
  // survives.
  bool End(bool ok, std::string* error) override {
    return Exec(ok ? "COMMIT" : "ROLLBACK", error) && ok;
  }

 private:
  bool Fail(std::string* error) {
    *error = path_ + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot be opened");
    return false;
  }
  // For statements without parameters or wanted rows. The message is allocated by SQLite and must
  // be released with sqlite3_free, which accepts null.
  bool Exec(const std::string& sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = path_ + ": " + (message ? message : "a statement failed");
    sqlite3_free(message);
    return false;
  }
  // N is deduced from the array, so a statement added to a list needs no count changed. Stops at
  // the first failure; the caller's open transaction undoes the earlier ones.
  template <size_t N>
  bool ExecAll(const char* const (&statements)[N], std::string* error) {
    for (const char* sql : statements)
      if (!Exec(sql, error)) return false;
    return true;
  }
  // The caller finalizes the statement; those held as members are finalized by the destructor.
  bool Prepare(const char* sql, sqlite3_stmt** statement, std::string* error) {
    return sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) == SQLITE_OK || Fail(error);
  }
  bool ReadVersion(int* version, std::string* error) {
    sqlite3_stmt* s = nullptr;
    if (!Prepare("SELECT value FROM meta WHERE name = 'schema'", &s, error)) return false;
    // The version is bound as an integer but stored as text by the TEXT column; sqlite3_column_int
    // converts it back.
    if (sqlite3_step(s) == SQLITE_ROW) *version = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return true;
  }
  static void BindText(sqlite3_stmt* s, int n, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the row's strings may be gone before the
    // statement is bound again. The length is passed, and an empty string binds as an empty text,
    // not null, as the NOT NULL columns require.
    sqlite3_bind_text(s, n, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // For columns where an empty text means "not there" and is stored as null.
  static void BindOptional(sqlite3_stmt* s, int n, const std::string& text) {
    if (text.empty()) {
      sqlite3_bind_null(s, n);
    } else {
      BindText(s, n, text);
    }
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  // These stay null until Open has prepared them, so Put may be called only after an Open that
  // succeeded.
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* insertMachine_ = nullptr;
  sqlite3_stmt* updateMachine_ = nullptr;
  sqlite3_stmt* deleteItems_ = nullptr;
  sqlite3_stmt* insertItem_ = nullptr;
};

// ---- PostgreSQL -------------------------------------------------------------------------

// Parameters of one statement: texts, or null.
class Params {
 public:
  void Text(const std::string& text) {
    values_.push_back(text);
    nulls_.push_back(false);
  }
  // An entry is added even for null, so that the positions $1, $2 and on stay in step with the
  // calls.
  void Optional(const std::string& text) {
    values_.push_back(text);
    nulls_.push_back(text.empty());
  }
  void Null() {
    values_.emplace_back();
    nulls_.push_back(true);
  }
  int size() const { return static_cast<int>(values_.size()); }
  // The pointers lead into values_, so they hold only until the next change to this object. A null
  // pointer is how libpq is told of an SQL null.
  std::vector<const char*> Pointers() const {
    std::vector<const char*> p;
    for (size_t i = 0; i < values_.size(); ++i) p.push_back(nulls_[i] ? nullptr : values_[i].c_str());
    return p;
  }
  void Clear() {
    values_.clear();
    nulls_.clear();
  }

 private:
  std::vector<std::string> values_;
  std::vector<bool> nulls_;
};

// Does the same work as the SQLite store in the same order of calls, but several importers may run
// at once, so it locks the schema work and the row of each source, and it sends items in batches
// to save round trips.
class PostgresStore : public InventoryStore {
 public:
  ~PostgresStore() override {
    // A connection that failed must be finished as well, to free its memory. The server drops a
    // transaction that was still open.
    if (db_) PQfinish(db_);
  }

  bool Open(const std::string& address, const std::vector<InventoryColumn>& columns,
            std::string* error) {
    // Messages name the server, never the address, which may hold a password.
    db_ = PQconnectdb(address.c_str());
    // where_ is still empty here, so this message begins with plain "PostgreSQL".
    if (PQstatus(db_) != CONNECTION_OK) return Fail("cannot connect", error);
    // Gives, for instance, "PostgreSQL db1:5432/inventory". libpq may answer null for a part,
    // which must not reach a std::string.
    where_ = std::string("PostgreSQL ") + (PQhost(db_) ? PQhost(db_) : "") + ":" +
             (PQport(db_) ? PQport(db_) : "") + "/" + (PQdb(db_) ? PQdb(db_) : "");
    // Without the setting, every IF NOT EXISTS that finds its table would send a notice, which
    // libpq prints to stderr by default. BEGIN must come before the lock below, which is held
    // until the transaction ends.
    if (!Exec("SET client_min_messages = warning", error) || !Exec("BEGIN", error)) return false;
    // Two importers that make the schema at once wait for each other here.
    if (!Exec("SELECT pg_advisory_xact_lock(7104392517)", error)) return false;
    if (!ExecAll(kSchemaPostgres, error)) return false;
    Params none;
    PGresult* r = Run("SELECT value FROM meta WHERE name = 'schema'", none, error);
    if (!r) return false;
    // No row means a new database and counts as version 0. The text belongs to the result, so it
    // is read before PQclear.
    const int version = PQntuples(r) > 0 ? atoi(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    if (version > kInventorySchemaVersion) {
      Exec("ROLLBACK", error);
      *error = NewerSchema(where_, version);
      return false;
    }
    if (!ExecAll(kIndexes, error)) return false;
    Params v;
    v.Text(std::to_string(kInventorySchemaVersion));
    // Parameters $1 and on are filled from Params in the order of its calls.
    if (!Command("INSERT INTO meta(name, value) VALUES('schema', $1) ON CONFLICT (name) DO "
                 "UPDATE SET value = EXCLUDED.value",
                 v, error))
      return false;
    return Exec("DROP VIEW IF EXISTS machine_summary", error) &&
           Exec(SummaryView(Dialect::kPostgres, columns), error) && Exec("COMMIT", error);
  }

  bool Begin(std::string* error) override { return Exec("BEGIN", error); }

  bool Put(const Machine& machine, const std::vector<FlatItem>& items,
           const std::string& importTime, bool* changed, std::string* error) override {
    *changed = false;
    Params p;
    p.Text(machine.source);
    // The row is locked until the import ends: another importer of the source waits.
    PGresult* r = Run("SELECT id, content_hash FROM machines WHERE source = $1 FOR UPDATE", p,
                      error);
    if (!r) return false;
    std::string id;
    // FOR UPDATE has locked the row if there is one. The id is copied and the hash compared before
    // PQclear frees the texts they come from.
    if (PQntuples(r) > 0) {
      id = PQgetvalue(r, 0, 0);
      const bool same = machine.contentHash == PQgetvalue(r, 0, 1);
      PQclear(r);
      if (same) return true;
      p.Clear();
      p.Text(machine.contentHash);
      p.Text(importTime);
      p.Optional(machine.osIdentity);
      p.Text(id);
      if (!Command("UPDATE machines SET content_hash = $1, imported = $2, os_identity = $3 "
                   "WHERE id = $4",
                   p, error))
        return false;
      p.Clear();
      p.Text(id);
      if (!Command("DELETE FROM items WHERE machine = $1", p, error)) return false;
    } else {
      PQclear(r);
      p.Clear();
      p.Text(machine.source);
      p.Text(machine.contentHash);
      p.Text(importTime);
      p.Optional(machine.osIdentity);
      // A source without a row gave the SELECT nothing to lock, so another importer may add it in
      // the meantime. The INSERT then waits for that one and updates its row, and RETURNING gives
      // the id in both cases.
      r = Run("INSERT INTO machines(source, content_hash, imported, os_identity) "
              "VALUES($1, $2, $3, $4) ON CONFLICT (source) DO UPDATE SET "
              "content_hash = EXCLUDED.content_hash, imported = EXCLUDED.imported, "
              "os_identity = EXCLUDED.os_identity RETURNING id",
              p, error);
      if (!r) return false;
      id = PQgetvalue(r, 0, 0);
      PQclear(r);
      p.Clear();
      p.Text(id);
      // Removes the items that such an importer stored under this id; for a row that is really new
      // it deletes nothing.
      if (!Command("DELETE FROM items WHERE machine = $1", p, error)) return false;
    }
    *changed = true;
    // Many rows a statement, every value a parameter.
    const size_t kBatch = 200;
    // 450 items go as 200, 200 and 50 rows, and an empty list sends nothing. A full batch has 200
    // * 10 = 2000 parameters, well within the protocol's limit of 65535 a statement.
    for (size_t start = 0; start < items.size(); start += kBatch) {
      const size_t end = std::min(items.size(), start + kBatch);
      std::string sql = "INSERT INTO items(machine, id, parent, position, key, label, name, "
                        "value, missing, normalized) VALUES";
      p.Clear();
      for (size_t i = start; i < end; ++i) {
        const ItemRow row = RowOf(items[i]);
        sql += i == start ? "(" : ",(";
        // The placeholders are numbered from p.size(), so they must be written before this row's
        // values are added: the second row finds 10 there and gets $11 to $20. Parameters are sent
        // as untyped text, and the casts mark those for BIGINT columns: machine, id, parent,
        // position and label.
        for (int c = 0; c < 10; ++c)
          sql += (c ? ",$" : "$") + std::to_string(p.size() + c + 1) +
                 (c == 0 || c == 1 || c == 2 || c == 3 || c == 5 ? "::bigint" : "");
        sql += ")";
        // Exactly ten entries in the order of the column list, nulls included; one more or less
        // would shift the values of every row after this one.
        p.Text(id);
        p.Text(std::to_string(i));
        if (items[i].parent < 0) {
          p.Null();
        } else {
          p.Text(std::to_string(items[i].parent));
        }
        p.Text(row.position);
        p.Optional(row.key);
        p.Optional(row.label);
        p.Text(row.name);
        if (row.missing.empty()) {
          p.Text(row.value);
        } else {
          p.Null();
        }
        p.Optional(row.missing);
        p.Optional(row.normalized);
      }
      if (!Command(sql, p, error)) return false;
    }
    return true;
  }

  // As in the SQLite store, a rollback answers false even when it worked.
  bool End(bool ok, std::string* error) override {
    return Exec(ok ? "COMMIT" : "ROLLBACK", error) && ok;
  }

 private:
  bool Fail(const std::string& what, std::string* error) {
    // libpq's message ends in a newline and may go on with detail lines; the first line alone is
    // kept, so an error stays on one line.
    std::string message = PQerrorMessage(db_);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    const size_t line = message.find('\n');
    if (line != std::string::npos) message = message.substr(0, line);
    *error = (where_.empty() ? std::string("PostgreSQL") : where_) + ": " + what + ": " + message;
    return false;
  }
  bool Exec(const std::string& sql, std::string* error) {
    Params none;
    return Command(sql, none, error);
  }
  template <size_t N>
  bool ExecAll(const char* const (&statements)[N], std::string* error) {
    for (const char* sql : statements)
      if (!Exec(sql, error)) return false;
    return true;
  }
  // The caller must PQclear the result it gets; null means that error is set. PQexecParams takes a
  // single statement a call, which is why the schema is sent piece by piece.
  PGresult* Run(const std::string& sql, const Params& params, std::string* error) {
    const std::vector<const char*> values = params.Pointers();
    PGresult* r = PQexecParams(db_, sql.c_str(), params.size(), nullptr,
                               values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
    // PQclear accepts the null that libpq returns when it is out of memory. Fail can follow it
    // because it reads the message from the connection, not from the result.
    PQclear(r);
    Fail("a statement failed", error);
    return nullptr;
  }
  bool Command(const std::string& sql, const Params& params, std::string* error) {
    PGresult* r = Run(sql, params, error);
    if (!r) return false;
    PQclear(r);
    return true;
  }

  PGconn* db_ = nullptr;
  // Names the server in messages; empty until the connection stands.
  std::string where_;
};

// With a start position of 0, rfind tests the beginning of the text and nothing else. Whatever
// does not begin this way is taken as the path of an SQLite file.
bool IsPostgresAddress(const std::string& target) {
  return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

}  // namespace

// extern "C" keeps the name unmangled, so that it can be looked up in the loaded library, and the
// visibility exports it even when the rest is built hidden. The definition below takes over both
// from this declaration.
extern "C" __attribute__((visibility("default"))) InventoryStore* TavilonOpenInventoryStore(
    const char* target, const std::vector<InventoryColumn>* columns, std::string* error);

// The caller owns the store and deletes it through the base class. Null means that error is set.
// target must not be null, as a string is made from it.
InventoryStore* TavilonOpenInventoryStore(const char* target,
                                          const std::vector<InventoryColumn>* columns,
                                          std::string* error) {
  const std::string where = target;
  if (IsPostgresAddress(where)) {
    // If Open fails, the unique_ptr destroys the half-opened store, which closes the connection
    // and so drops its unfinished transaction.
    auto store = std::make_unique<PostgresStore>();
    if (!store->Open(where, *columns, error)) return nullptr;
    return store.release();
  }
  auto store = std::make_unique<SqliteStore>();
  if (!store->Open(where, *columns, error)) return nullptr;
  return store.release();
}
