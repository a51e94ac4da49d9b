-- wrk script for the shop service. Arguments after "--": ENDPOINT ACCOUNTS_FILE THREADS
-- [OUTFIT_OFFSET] (where BuyOkigae starts in the 5,000 outfits, so runs buy different ones)
-- ENDPOINT is a shop endpoint name ("GetData", "BuyOkigae", ...) or "GET" for a plain GET of
-- the URL's path. ACCOUNTS_FILE holds one IdPass per line. A reply that is not HTTP 200 or
-- that carries "ERROR_NO" counts as a failed request.
local threads = {}

function setup(thread)
  table.insert(threads, thread)
  thread:set("id", #threads - 1)
end

function init(args)
  endpoint = args[1]
  nthreads = tonumber(args[3] or "1")
  offset = tonumber(args[4] or "0")
  accounts = {}
  if args[2] and args[2] ~= "-" then
    for line in io.lines(args[2]) do
      if #line > 0 then table.insert(accounts, line) end
    end
  end
  counter = 0
  failures = 0
  saveBlob = string.rep("\1", 125121)
end

local function form(extra)
  return "version=1&app=17&IdPass=" .. extra
end

function request()
  if endpoint == "GET" then
    return wrk.format("GET")
  end
  -- A request number unique across threads, so that (account, outfit) pairs never repeat.
  local g = counter * nthreads + id
  counter = counter + 1
  local n = #accounts
  local account = accounts[g % n + 1]
  local path = "/Marble00/Shop/" .. endpoint .. ".php"
  if endpoint == "ServerSave" then
    local b = "wardrobeloadtest"
    local body = "--" .. b .. "\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n1\r\n" ..
                 "--" .. b .. "\r\nContent-Disposition: form-data; name=\"app\"\r\n\r\n17\r\n" ..
                 "--" .. b .. "\r\nContent-Disposition: form-data; name=\"IdPass\"\r\n\r\n" .. account .. "\r\n" ..
                 "--" .. b .. "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"save.bin\"\r\n" ..
                 "Content-Type: application/octet-stream\r\n\r\n" .. saveBlob .. "\r\n--" .. b .. "--\r\n"
    return wrk.format("POST", path, {["Content-Type"] = "multipart/form-data; boundary=" .. b}, body)
  end
  local body = form(account)
  if endpoint == "BuyOkigae" then
    body = body .. "&Id=" .. (10000 + (math.floor(g / n) + offset) % 5000)
  end
  return wrk.format("POST", path, {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end

function response(status, headers, body)
  if status ~= 200 or string.find(body, "ERROR_NO", 1, true) then
    failures = failures + 1
  end
end

function done(summary, latency, requests)
  local failed = 0
  for _, t in ipairs(threads) do failed = failed + t:get("failures") end
  local e = summary.errors
  io.write(string.format("RESULT rps=%.0f p50_ms=%.3f p99_ms=%.3f failed=%d socket_errors=%d\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
    latency:percentile(99) / 1000, failed, e.connect + e.read + e.write + e.timeout))
end
