-- When the last hit of a bucket came: login delays run from an account's last wrong login.
ALTER TABLE rate_limits ADD COLUMN last_at BIGINT NOT NULL DEFAULT 0;
