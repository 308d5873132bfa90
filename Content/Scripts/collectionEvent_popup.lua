-- The collectible event's popup: the player's collectibles, the time the event has left, and a
-- "Claim" that spends 10 collectibles on the next of the event's rewards.
local widgets = require("ui.widgets")

local RewardCost = 10

local M = {}
local event, balance, status, claim

-- The rewards the event offers, as its metadata lists them.
local function reward_count()
  local value = event and event.metadata and event.metadata.value
  local rewards = value and value.rewarddata and value.rewarddata.rewards
  return rewards and #rewards or 0
end

local function refresh()
  local left = 0
  if event then
    left = math.max(0, (event.end_time - time.server_now()) // 1000)
  end
  ui.set_text(balance, profile.get_collectible_currency() .. "  " .. loc.get_duration_display(left))
  local next_reward = profile.get_collectible_reward_index()
  local all_claimed = next_reward > reward_count()
  ui.set_text(status, loc.get_text(all_claimed and "LOC_COLLECT_ALL_CLAIMED" or "LOC_COLLECT_COST"))
  ui.set_button_enabled(claim, event ~= nil and not all_claimed)
end

local function claim_next_reward()
  local n = profile.get_collectible_reward_index()
  if not event or n > reward_count() or not profile.try_spend_collectible_currency(RewardCost) then
    return
  end
  local granted, problem = pcall(special_events.give_collectible_reward, event.id, n)
  if not granted then
    -- The event went away: the collectibles are not lost.
    profile.give_collectible_currency(RewardCost)
    error(problem)
  end
  profile.set_collectible_reward_index(n + 1)
  profile.save()
  sfx.play("ButtonClick")
  analytics.send_event("CollectibleClaim", {reward = n, ok = true})
  refresh()
end

function M.on_init()
  event = special_events.find_active_event("zlt5_collectible", time.server_now())
  local size = window.get_size()
  widgets.label({0, -70}, "oetztype_30", loc.get_text("LOC_COLLECT_TITLE"), widgets.colours.white)
  balance = widgets.label({0, -25}, "oetztype_24", "", widgets.colours.gold)
  status = widgets.label({0, 10}, "oetztype_24", "")
  claim = widgets.button("Claim", {0, 60}, "newshared_button", loc.get_text("LOC_COLLECT_CLAIM"), claim_next_reward)
  widgets.button("Close", {size[1] / 2 - 40, -size[2] / 2 + 40}, "newshared_close", nil, function() screen.kill() end)
  refresh()
end

function M.on_update(dt)
  refresh()
end

function M.on_back_button()
  screen.kill()
end

return M
