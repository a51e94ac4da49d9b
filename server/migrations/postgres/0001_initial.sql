-- Accounts, saves, the shop, the campaign, codes, the coin ledger, banners and rate limits.
CREATE TABLE accounts (
  id           BIGINT PRIMARY KEY,          -- random, below 10^16
  secret_hash  BYTEA NOT NULL,                -- SHA-256 of the 32-character password
  pass_hash    BYTEA,                         -- SHA-256 of the current one-time pass
  pass_expires BIGINT NOT NULL DEFAULT 0,   -- Unix milliseconds
  coins        BIGINT NOT NULL DEFAULT 0 CHECK (coins >= 0),
  mail         TEXT,
  created_at   BIGINT NOT NULL
);

CREATE TABLE saves (
  account_id BIGINT PRIMARY KEY REFERENCES accounts(id),
  data       BYTEA NOT NULL,
  updated_at BIGINT NOT NULL
);

CREATE TABLE outfits (
  id   BIGINT PRIMARY KEY,
  kind BIGINT NOT NULL CHECK (kind BETWEEN 1 AND 5),
  no   BIGINT NOT NULL CHECK (no >= 1),
  coin BIGINT NOT NULL CHECK (coin >= 0)
);

CREATE TABLE owned_outfits (
  account_id  BIGINT NOT NULL REFERENCES accounts(id),
  outfit_id   BIGINT NOT NULL,
  acquired_at BIGINT NOT NULL,
  PRIMARY KEY (account_id, outfit_id)
);

CREATE TABLE favourites (
  account_id BIGINT NOT NULL REFERENCES accounts(id),
  outfit_id  BIGINT NOT NULL,
  PRIMARY KEY (account_id, outfit_id)
);

CREATE TABLE titles (
  id           BIGINT PRIMARY KEY,
  title        TEXT NOT NULL,
  android      TEXT NOT NULL DEFAULT '',
  ios          BIGINT NOT NULL DEFAULT 0,
  banner       BYTEA,
  banner_type  TEXT NOT NULL DEFAULT ''
);

CREATE TABLE goals (
  title_id  BIGINT NOT NULL REFERENCES titles(id),
  kind      BIGINT NOT NULL,
  string_id BIGINT NOT NULL,
  coin      BIGINT NOT NULL CHECK (coin >= 0),
  name      TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (title_id, kind)
);

CREATE TABLE reached_goals (
  account_id BIGINT NOT NULL REFERENCES accounts(id),
  title_id   BIGINT NOT NULL,
  kind       BIGINT NOT NULL,
  reached_at BIGINT NOT NULL,
  PRIMARY KEY (account_id, title_id, kind)
);

CREATE TABLE codes (
  code       TEXT PRIMARY KEY,
  coins      BIGINT NOT NULL CHECK (coins >= 0),
  uses_left  BIGINT NOT NULL CHECK (uses_left >= 0),
  created_at BIGINT NOT NULL
);

CREATE TABLE redemptions (
  account_id  BIGINT NOT NULL REFERENCES accounts(id),
  code        TEXT NOT NULL,
  redeemed_at BIGINT NOT NULL,
  PRIMARY KEY (account_id, code)
);

-- Append-only: rows are inserted and never changed or removed.
CREATE TABLE coin_ledger (
  id         BIGINT PRIMARY KEY,            -- random
  account_id BIGINT NOT NULL REFERENCES accounts(id),
  delta      BIGINT NOT NULL,
  balance    BIGINT NOT NULL,
  reason     TEXT NOT NULL,
  ref        TEXT NOT NULL DEFAULT '',
  at         BIGINT NOT NULL
);
CREATE INDEX coin_ledger_account ON coin_ledger (account_id, at);

CREATE TABLE banners (
  id           TEXT PRIMARY KEY,
  game         TEXT NOT NULL,                -- game code of the advertised game
  lang         TEXT NOT NULL DEFAULT '',     -- '' for every language
  image        TEXT NOT NULL UNIQUE,         -- picture name in the banner address
  picture      BYTEA NOT NULL,
  picture_type TEXT NOT NULL,
  google       TEXT NOT NULL,
  url          TEXT NOT NULL,
  weight       BIGINT NOT NULL DEFAULT 1 CHECK (weight >= 0)
);

CREATE TABLE rate_limits (
  bucket TEXT NOT NULL,
  window_start BIGINT NOT NULL,
  hits   BIGINT NOT NULL,
  PRIMARY KEY (bucket, window_start)
);
