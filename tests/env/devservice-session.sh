# Sourced by scripts that run the real application against the development service while signed
# in: the service is started with a session already issued, and that session is stored in the
# keyring the way the application stores it after a browser sign-in, so the application restores
# it at start without a browser. Needs a private, unlocked keyring (tests/env/with-keyring).
#
#   devservice_start <tallyvane-devservice> <folder>   sets DEV_ORIGIN, DEV_PID, DEV_COOKIE
#   devservice_store_session <bundle id>               the keyring item the application reads
#   devservice_clear_session <bundle id>               signed out: no keyring item
#   devservice_start_timer                             starts a timer in the home workspace
#   devservice_timer                                   prints the service's running timer (JSON)
#   devservice_stop                                    ends the service

DEV_WORKSPACE=ws-studio-2
DEV_PROJECT=a0a1b2c3-0000-4000-8000-000000000001

devservice_start() {
  local program=$1 folder=$2
  DEV_COOKIE="tv_session=$(head -c 32 /dev/urandom | base64 | tr '+/' '-_' | tr -d '=\n')"
  printf '{"sessions": {"%s": "dev-user-1"}}\n' "$DEV_COOKIE" >"$folder/service-state.json"
  "$program" --state "$folder/service-state.json" >"$folder/service.out" 2>"$folder/service.err" &
  DEV_PID=$!
  DEV_ORIGIN=""
  for _ in $(seq 300); do
    DEV_ORIGIN=$(sed -n 's/^listening on //p' "$folder/service.out" | head -n1)
    [ -n "$DEV_ORIGIN" ] && return 0
    kill -0 "$DEV_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "devservice-session: the development service did not start" >&2
  cat "$folder/service.err" >&2
  return 1
}

devservice_stop() {
  [ -n "${DEV_PID:-}" ] && kill "$DEV_PID" 2>/dev/null && wait "$DEV_PID" 2>/dev/null || true
  DEV_PID=""
}

# The item as the application's keyring store writes it: one per service origin, the session as
# JSON. The service name is the release one unless the bundle is the development build's.
_devservice_keyring() {
  local action=$1 bundle=$2 service=app.tallyvane.activity.tallyvane-api
  [ "$bundle" = app.tallyvane.activity.dev ] && service=app.tallyvane.activity.dev.tallyvane-api
  /usr/bin/python3 - "$action" "$service" "$DEV_ORIGIN#session" "$DEV_COOKIE" <<'EOF'
import json, sys
import gi
gi.require_version("Secret", "1")
from gi.repository import Secret
action, service, account, cookie = sys.argv[1:5]
schema = Secret.Schema.new("app.tallyvane.activity.Session", Secret.SchemaFlags.NONE,
                           {"service": Secret.SchemaAttributeType.STRING,
                            "account": Secret.SchemaAttributeType.STRING})
attributes = {"service": service, "account": account}
if action == "store":
    secret = json.dumps({"cookie": cookie, "userID": "dev-user-1"})
    if not Secret.password_store_sync(schema, attributes, Secret.COLLECTION_DEFAULT, "Tallyvane sign-in",
                                      secret, None):
        sys.exit("the session could not be stored")
else:
    Secret.password_clear_sync(schema, attributes, None)
EOF
}

devservice_store_session() { _devservice_keyring store "$1"; }
devservice_clear_session() { _devservice_keyring clear "$1"; }

devservice_start_timer() {
  curl -sf -X POST -H "Cookie: $DEV_COOKIE" -H "Idempotency-Key: $(cat /proc/sys/kernel/random/uuid)" \
    -H "Content-Type: application/json" -d "{\"projectId\": \"$DEV_PROJECT\", \"billable\": true}" \
    "$DEV_ORIGIN/api/internal/workspaces/$DEV_WORKSPACE/timers/start" >/dev/null
}

devservice_timer() {
  curl -sf -H "Cookie: $DEV_COOKIE" "$DEV_ORIGIN/api/internal/timer"
}
