-- Accounts, saves, the shop, the campaign, codes, the coin ledger, banners and rate limits.
CREATE TABLE accounts (
  id           INTEGER PRIMARY KEY,          -- random, below 10^16
  secret_hash  BLOB NOT NULL,                -- SHA-256 of the 32-character password
  pass_hash    BLOB,                         -- SHA-256 of the current one-time pass
  pass_expires INTEGER NOT NULL DEFAULT 0,   -- Unix milliseconds
  coins        INTEGER NOT NULL DEFAULT 0 CHECK (coins >= 0),
  mail         TEXT,
  created_at   INTEGER NOT NULL
);

CREATE TABLE saves (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
  data       BLOB NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE TABLE outfits (
  id   INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 5),
  no   INTEGER NOT NULL CHECK (no >= 1),
  coin INTEGER NOT NULL CHECK (coin >= 0)
);

CREATE TABLE owned_outfits (
  account_id  INTEGER NOT NULL REFERENCES accounts(id),
  outfit_id   INTEGER NOT NULL,
  acquired_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, outfit_id)
);

CREATE TABLE favourites (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  outfit_id  INTEGER NOT NULL,
  PRIMARY KEY (account_id, outfit_id)
);

CREATE TABLE titles (
  id           INTEGER PRIMARY KEY,
  title        TEXT NOT NULL,
  android      TEXT NOT NULL DEFAULT '',
  ios          INTEGER NOT NULL DEFAULT 0,
  banner       BLOB,
  banner_type  TEXT NOT NULL DEFAULT ''
);

CREATE TABLE goals (
  title_id  INTEGER NOT NULL REFERENCES titles(id),
  kind      INTEGER NOT NULL,
  string_id INTEGER NOT NULL,
  coin      INTEGER NOT NULL CHECK (coin >= 0),
  name      TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (title_id, kind)
);

CREATE TABLE reached_goals (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  title_id   INTEGER NOT NULL,
  kind       INTEGER NOT NULL,
  reached_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, title_id, kind)
);

CREATE TABLE codes (
  code       TEXT PRIMARY KEY,
  coins      INTEGER NOT NULL CHECK (coins >= 0),
  uses_left  INTEGER NOT NULL CHECK (uses_left >= 0),
  created_at INTEGER NOT NULL
);

CREATE TABLE redemptions (
  account_id  INTEGER NOT NULL REFERENCES accounts(id),
  code        TEXT NOT NULL,
  redeemed_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, code)
);

-- Append-only: rows are inserted and never changed or removed.
CREATE TABLE coin_ledger (
  id         INTEGER PRIMARY KEY,            -- random
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  delta      INTEGER NOT NULL,
  balance    INTEGER NOT NULL,
  reason     TEXT NOT NULL,
  ref        TEXT NOT NULL DEFAULT '',
  at         INTEGER NOT NULL
);
CREATE INDEX coin_ledger_account ON coin_ledger (account_id, at);

CREATE TABLE banners (
  id           TEXT PRIMARY KEY,
  game         TEXT NOT NULL,                -- game code of the advertised game
  lang         TEXT NOT NULL DEFAULT '',     -- '' for every language
  image        TEXT NOT NULL UNIQUE,         -- picture name in the banner address
  picture      BLOB NOT NULL,
  picture_type TEXT NOT NULL,
  google       TEXT NOT NULL,
  url          TEXT NOT NULL,
  weight       INTEGER NOT NULL DEFAULT 1 CHECK (weight >= 0)
);

CREATE TABLE rate_limits (
  bucket TEXT NOT NULL,
  window_start INTEGER NOT NULL,
  hits   INTEGER NOT NULL,
  PRIMARY KEY (bucket, window_start)
);
