-- The Default theme's script: a greeting that follows the time of day, the
-- seconds, processor and memory bars, and the month calendar of the second
-- page. onTick runs once when the theme has loaded and then at every tick of
-- the date-and-time source; it only touches what has changed.

local shownHour = -1
local shownDate = ""

-- Every word the script shows. A copy of the theme installed for another
-- interface language has these in that language.
local words = {
  morning = "Good morning",
  afternoon = "Good afternoon",
  evening = "Good evening",
  night = "Good night",
  -- day of the year, days in the year, per cent of the year gone
  yearProgress = "Day %d of %d · %d%%",
  -- the coming solar term and the days until it
  termInDays = "%s in %d days",
  termTomorrow = "%s tomorrow",
}

local greetings = {
  { from = 5,  to = 12, text = words.morning,   icon = "images/sun.png" },
  { from = 12, to = 18, text = words.afternoon, icon = "images/sun.png" },
  { from = 18, to = 23, text = words.evening,   icon = "images/moon.png" },
}

function greetingFor(hour)
  for _, g in ipairs(greetings) do
    if hour >= g.from and hour < g.to then
      return g.text, g.icon
    end
  end
  return words.night, "images/moon.png"
end

-- A fill bar as long as its share of the track; both are in screen pixels,
-- so the bar keeps its proportion at any screen size.
local function setBar(fill, track, percent)
  percent = math.max(0, math.min(100, tonumber(percent) or 0))
  local width = math.floor(track.width * percent / 100 + 0.5)
  if fill.width ~= width then
    fill.width = width
  end
end

local function numberIn(text)
  return tonumber(string.match(text or "", "%d+")) or 0
end

local function daysInMonth(year, month)
  -- Day 0 of the next month is the last day of this one.
  return os.date("*t", os.time({ year = year, month = month + 1, day = 0, hour = 12 })).day
end

-- The six-week grid of the month, Monday first, with today marked.
function fillMonth(now)
  local first = os.date("*t", os.time({ year = now.year, month = now.month, day = 1, hour = 12 }))
  local offset = (first.wday + 5) % 7
  local last = daysInMonth(now.year, now.month)
  for n = 1, 42 do
    local cell = eval("Cell" .. n)
    if cell then
      local day = n - offset
      local label = ""
      if day >= 1 and day <= last then
        label = tostring(day)
      end
      if cell.text ~= label then
        cell.text = label
      end
      if day == now.day and TodayMark then
        TodayMark.left = cell.left + (cell.width - TodayMark.width) / 2
        TodayMark.top = cell.top + (cell.height - TodayMark.height) / 2
        TodayMark.visible = true
      end
    end
  end
end

local function fillYear(now)
  local days = os.date("*t", os.time({ year = now.year, month = 12, day = 31, hour = 12 })).yday
  local percent = math.floor(now.yday / days * 100)
  YearProgress.text = string.format(words.yearProgress, now.yday, days, percent)
  setBar(YearFill, YearTrack, now.yday / days * 100)
end

-- The date source names the coming solar term and its days in Chinese
-- (冬至[5天] for five days to the winter solstice); a hidden line bound to
-- it gives the text, and the line that shows it says the days in the
-- theme's words.
local DAYS = "\229\164\169" -- the character for days, in UTF-8

local function termInWords(text)
  return (string.gsub(text, "(%S+)%[(%d+)" .. DAYS .. "%]", function(term, days)
    days = tonumber(days)
    if days == 1 then
      return string.format(words.termTomorrow, term)
    end
    return string.format(words.termInDays, term, days)
  end))
end

local function sayTerm(line, source)
  local text = termInWords(source.text)
  if line.text ~= text then
    line.text = text
  end
end

function onTick(sender)
  local now = os.date("*t")
  setBar(SecondsFill, SecondsTrack, now.sec / 59 * 100)
  if now.hour ~= shownHour then
    shownHour = now.hour
    local text, icon = greetingFor(now.hour)
    Greeting.text = text
    GreetIcon.src = icon
  end
  local date = os.date("%Y-%m-%d")
  if date ~= shownDate then
    shownDate = date
    fillMonth(now)
    fillYear(now)
  end
  sayTerm(LunarLine, LunarLineSource)
  sayTerm(BackTerm, BackTermSource)
  setBar(CpuFill, CpuTrack, numberIn(CpuValue.text))
  setBar(MemFill, MemTrack, numberIn(MemValue.text))
end
