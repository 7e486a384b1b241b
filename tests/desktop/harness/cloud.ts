import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core-140';
import { startLocalService, type LocalService } from '../../../cloud/tests/service-harness';
import { REPO_ROOT } from './app';
import { freePort } from './processes';

const execFileAsync = promisify(execFile);
export const BUILD_DIR = process.env.TAVREL_BUILD_DIR ?? join(REPO_ROOT, 'build');
/** The app's cloud test build writes its web client here: the same pages the public site serves. */
export const CLOUD_TEST_WEB_DIR = join(BUILD_DIR, 'cloud-test', 'web');
const CLOUD_TEST_BIN = process.env.TAVREL_CLOUD_TEST_BIN ?? join(BUILD_DIR, 'src', 'shell', 'tavrel_cloud_test');

export interface CloudApp {
  service: LocalService;
  /** The app built with the service's endpoint and key and the given public site. */
  binary: string;
}

/**
 * Starts a local cloud service and, side by side, builds the app's cloud test
 * executable with its endpoint and key (the port and key are chosen first)
 * and `siteOrigin` as the public site. The caller stops the service.
 */
export async function startCloudApp(siteOrigin: string): Promise<CloudApp> {
  const port = await freePort();
  const publishableKey = `sb_publishable_${randomBytes(24).toString('base64url').slice(0, 31)}`;
  // The executable carries its endpoint and key, so this run's are built in.
  writeFileSync(
    join(BUILD_DIR, 'cloud-test', 'cloud.env'),
    [
      `TAVREL_CLOUD_URL=http://127.0.0.1:${port}`,
      `TAVREL_CLOUD_KEY=${publishableKey}`,
      `TAVREL_SITE_ORIGIN=${siteOrigin}`,
      '',
    ].join('\n'),
  );
  const built = execFileAsync('cmake', ['--build', BUILD_DIR, '--target', 'tavrel_cloud_test'], {
    maxBuffer: 64 << 20,
  });
  const service = await startLocalService({ TAVREL_LOCAL_PUBLISHABLE_KEY: publishableKey }, port);
  try {
    await built;
  } catch (error) {
    await service.stop();
    throw error;
  }
  return { service, binary: CLOUD_TEST_BIN };
}

/** Signs in from the main window's account menu; the caller waits for where it leads. */
export async function signInThroughApp(main: Page, email: string, password: string): Promise<void> {
  await main.getByRole('button', { name: 'Account' }).click();
  await main.getByRole('menuitem', { name: 'Sign in' }).click();
  await main.getByLabel('Email').fill(email);
  await main.getByLabel('Password').fill(password);
  await main.getByRole('button', { name: 'Sign in' }).click();
}
