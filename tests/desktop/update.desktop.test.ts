import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import { REPO_ROOT, invokeValue, startApp, type HostInternals, type RunningApp } from './harness/app';
import { startDesktop, type Desktop } from './harness/display';
import { freePort, waitFor } from './harness/processes';

// The application built with a test key and a loopback endpoint finds a newer
// signed release shortly after start and announces it, and never announces
// an installer whose bytes changed after signing.
const execFileAsync = promisify(execFile);
const BUILD_DIR = process.env.TAVREL_BUILD_DIR ?? join(REPO_ROOT, 'build');
const UPDATE_TEST_BIN = process.env.TAVREL_UPDATE_TEST_BIN ?? join(BUILD_DIR, 'src', 'shell', 'tavrel_update_test');
const NEW_VERSION = '9.1.0';
const INSTALLER = Buffer.from(`#!/bin/sh\necho "Tavrel ${NEW_VERSION}"\n`.repeat(4096));

interface Release {
  installer: Buffer;
  signature: string;
  downloads: number;
}

/** Serves /downloads/latest.json and the installer it names. */
function startReleaseServer(port: number, release: Release): Promise<Server> {
  const server = createServer((request, response) => {
    if (request.url === '/downloads/latest.json') {
      const url = `http://127.0.0.1:${port}/downloads/tavrel-${NEW_VERSION}.AppImage`;
      response.setHeader('content-type', 'application/json');
      response.end(
        JSON.stringify({
          version: NEW_VERSION,
          notes: 'Test release',
          platforms: { 'linux-x86_64': { url, signature: release.signature } },
        }),
      );
    } else if (request.url === `/downloads/tavrel-${NEW_VERSION}.AppImage`) {
      release.downloads += 1;
      response.end(release.installer);
    } else {
      response.statusCode = 404;
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

/** Starts listening for "update-ready" on the page; resolves with the version once it comes. */
function updateReady(page: Page): Promise<string> {
  return page.evaluate(
    () =>
      new Promise<string>((resolve) => {
        const internals = (window as unknown as { __TAVREL_INTERNALS__: HostInternals }).__TAVREL_INTERNALS__;
        void internals.listen('update-ready', (payload) => resolve(String(payload)));
      }),
  );
}

describe('the update check of a build with an update key', () => {
  let work: string;
  let desktop: Desktop;
  let port: number;
  let signed: Release;
  let server: Server | undefined;
  let app: RunningApp | undefined;

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), 'tavrel-update-'));
    const [publicKey, secretKey, installer] = ['test.pub', 'test.key', 'installer'].map((name) => join(work, name));
    await execFileAsync('minisign', ['-G', '-W', '-p', publicKey, '-s', secretKey]);
    writeFileSync(installer, INSTALLER);
    // Signed as the release script signs: the trusted comment binds version, platform and digest.
    const sha256 = createHash('sha256').update(INSTALLER).digest('hex');
    const comment = `version:${NEW_VERSION}\tplatform:linux-x86_64\tsha256:${sha256}`;
    await execFileAsync('minisign', ['-S', '-s', secretKey, '-m', installer, '-t', comment]);
    signed = {
      installer: INSTALLER,
      signature: readFileSync(`${installer}.minisig`).toString('base64'),
      downloads: 0,
    };
    port = await freePort();
    // The executable carries its endpoint and key, so this run's are built in.
    const settings = [
      '#pragma once',
      `#define TAVREL_UPDATE_ENDPOINT "http://127.0.0.1:${port}/downloads/latest.json"`,
      `#define TAVREL_UPDATE_PUBKEY "${readFileSync(publicKey).toString('base64')}"`,
      '',
    ].join('\n');
    writeFileSync(join(BUILD_DIR, 'update-test', 'generated', 'update_build_config.h'), settings);
    await execFileAsync('cmake', ['--build', BUILD_DIR, '--target', 'tavrel_update_test'], { maxBuffer: 64 << 20 });
    desktop = await startDesktop();
  }, 600_000);
  afterAll(async () => {
    await app?.stop();
    await new Promise((resolve) => server?.close(resolve));
    await desktop?.stop();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  async function startWith(release: Release): Promise<{ app: RunningApp; main: Page; startedAt: number }> {
    await new Promise((resolve) => (server ? server.close(resolve) : resolve(undefined)));
    server = await startReleaseServer(port, release);
    const startedAt = Date.now();
    app = await startApp({ desktop, binary: UPDATE_TEST_BIN });
    return { app, main: await app.mainPage(), startedAt };
  }

  it('announces a newer signed release and keeps it pending', async () => {
    const { app: running, main, startedAt } = await startWith(signed);
    let heard: string | undefined;
    // The page goes away with the app: a listener still waiting then rejects.
    updateReady(main).then(
      (version) => (heard = version),
      () => undefined,
    );
    const version = await waitFor('"update-ready"', async () => heard, 60_000);
    // Measured, not asserted: the first check is due 15 s after start.
    console.log(`tavrel: "update-ready" ${Date.now() - startedAt} ms after start`);
    expect(version).toBe(NEW_VERSION);
    expect(await invokeValue(main, 'update_pending')).toBe(NEW_VERSION);
    expect(signed.downloads).toBe(1);
    await running.stop();
    app = undefined;
  });

  it('never announces an installer changed after signing', async () => {
    const tampered = Buffer.from(INSTALLER);
    tampered[10] ^= 0x01;
    const release: Release = { installer: tampered, signature: signed.signature, downloads: 0 };
    const { app: running, main } = await startWith(release);
    let announced = false;
    updateReady(main).then(
      () => (announced = true),
      () => undefined,
    );
    await waitFor(
      'the rejected update check',
      async () => (running.process.output().includes('Tavrel: update check failed: ') ? true : undefined),
      60_000,
    );
    expect(running.process.output()).toContain("The update's signature does not match its content");
    expect(release.downloads).toBe(1);
    expect(await invokeValue(main, 'update_pending')).toBeNull();
    expect(announced).toBe(false);
  });
});
