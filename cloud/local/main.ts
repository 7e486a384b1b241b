// Starts the local cloud service: `npm run cloud:local -- [--port N] [--outbox FILE]`.
// Settings for the "twitch-games" function come from the environment
// (TWITCH_CLIENT_ID, TWITCH_CLIENT_SECRET, TWITCH_API_BASE, TWITCH_AUTH_BASE).
// TAVREL_LOCAL_PUBLISHABLE_KEY, TAVREL_LOCAL_SECRET_KEY and TAVREL_LOCAL_JWT_SECRET
// fix the keys and the token signing secret; each is random per run otherwise.
// TAVREL_LOCAL_ACCESS_TOKEN_SECONDS (3600) and TAVREL_LOCAL_REFRESH_REUSE_SECONDS
// (10) set the access-token lifetime and how long a spent refresh token still works.
// TAVREL_LOCAL_REALTIME_TIMEOUT_MS (60000) closes realtime sockets that stay silent
// that long (no heartbeat), which drops their presence.
import { parseArgs } from 'node:util';
import { authSettingsFrom } from './auth/settings';
import { DEFAULT_REALTIME_SETTINGS } from './realtime/server';
import { startService } from './service';

function options() {
  const { values } = parseArgs({
    options: { port: { type: 'string', default: '0' }, outbox: { type: 'string' } },
    strict: true,
  });
  const port = Number(values.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`Invalid port "${values.port}"`);
  return { port, outboxFile: values.outbox ?? null };
}

function heartbeatTimeout(): number {
  const text = process.env.TAVREL_LOCAL_REALTIME_TIMEOUT_MS;
  if (text === undefined) return DEFAULT_REALTIME_SETTINGS.heartbeatTimeoutMs;
  const value = Number(text);
  if (!Number.isInteger(value) || value <= 0) throw new Error(`Invalid TAVREL_LOCAL_REALTIME_TIMEOUT_MS "${text}"`);
  return value;
}

async function main(): Promise<void> {
  const { port, outboxFile } = options();
  const service = await startService({
    port,
    outboxFile,
    env: process.env,
    keys: {
      publishableKey: process.env.TAVREL_LOCAL_PUBLISHABLE_KEY,
      secretKey: process.env.TAVREL_LOCAL_SECRET_KEY,
      jwtSecret: process.env.TAVREL_LOCAL_JWT_SECRET,
    },
    auth: authSettingsFrom(process.env),
    realtime: { heartbeatTimeoutMs: heartbeatTimeout() },
  });
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    service.stop().then(
      () => process.exit(0),
      () => process.exit(1),
    );
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
  process.stdout.write(
    [
      'Tavrel local cloud service is running (Ctrl+C stops it and deletes its data).',
      `endpoint: ${service.endpoint}`,
      `publishable key: ${service.publishableKey}`,
      `secret key: ${service.secretKey}`,
      `outbox: ${service.endpoint}/__outbox (send the secret key as apikey)${outboxFile ? ` and ${outboxFile}` : ''}`,
      '',
    ].join('\n'),
  );
}

main().catch((error: unknown) => {
  console.error('Tavrel local cloud service failed to start:', error instanceof Error ? error.message : error);
  process.exit(1);
});
