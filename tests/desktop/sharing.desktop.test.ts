import { basename } from 'node:path';
import type { SupabaseClient } from '@supabase/supabase-js';
import { chromium, type Browser, type Page as SitePage } from 'playwright-core';
import type { Page } from 'playwright-core-140';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { signedInUser, TEST_PASSWORD, type LocalService } from '../../cloud/tests/service-harness';
import { signInOnSite } from '../browser/cloudSite';
import { CHROMIUM_FLAGS, CHROMIUM_PATH, serveDirectory, type StaticServer } from '../browser/harness';
import { invoke, invokeValue, startApp, type RunningApp } from './harness/app';
import { CLOUD_TEST_WEB_DIR, signInThroughApp, startCloudApp } from './harness/cloud';
import { startStandInGame, type StandInGame } from './harness/game';
import { run, waitFor } from './harness/processes';
import { describeWindow, inside, windowTitled } from './harness/x11';

// Sharing in the real app, signed in to a local cloud service, with the public
// site served from the same web client the app carries: the invite link the
// app copies leads to the site's join page, the overlay over a running game
// shows live what the folder's owner types on the site, and an editor demoted
// by the folder's admin loses editing at once in the main window and the
// overlay.
const ARRIVAL_MS = 30_000;

type Made = Awaited<ReturnType<typeof signedInUser>>;

/** Answers the data of a request made with supabase-js (a row with its id unless told), or throws its error. */
async function must<T = { id: string }>(request: PromiseLike<{ data: unknown; error: unknown }>): Promise<T> {
  const { data, error } = await request;
  if (error) throw new Error(JSON.stringify(error));
  return data as T;
}

async function newFolder(sb: SupabaseClient, gameId: string, name: string): Promise<string> {
  return (await must(sb.from('folders').insert({ game_id: gameId, name }).select('id').single())).id;
}

/** Opens a folder of a game in the app or on the site; a folder shared with the user is named with its "Shared with you" mark. */
async function openFolder(main: Page | SitePage, game: string, folder: string): Promise<void> {
  await main
    .getByRole('navigation', { name: 'Games' })
    .getByRole('button', { name: game })
    .click({ timeout: ARRIVAL_MS });
  await main
    .getByRole('list', { name: 'Folders' })
    .getByRole('button', { name: new RegExp(`^${folder}( Shared with you)?$`) })
    .click({ timeout: ARRIVAL_MS });
}

const titleOf = (page: Page) => page.getByRole('textbox', { name: 'Note title' });
const editorOf = (page: Page) => page.locator('.ProseMirror').first();

interface OverlayStatus {
  visible: boolean;
  detected: { gameId: string | null } | null;
}

describe('sharing in the desktop app', () => {
  let service: LocalService | undefined;
  let site: StaticServer | undefined;
  let browser: Browser | undefined;
  let app: RunningApp | undefined;
  let binary = '';
  let main: Page;
  let game: StandInGame | undefined;
  let ash: Made;
  let blair: Made;
  const shared = { gameId: '', folderId: '', noteId: '' };

  beforeAll(async () => {
    // The site serves the directory the app's build writes its pages into.
    site = await serveDirectory(CLOUD_TEST_WEB_DIR);
    const cloud = await startCloudApp(site.origin);
    service = cloud.service;
    browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_FLAGS });

    // Ash owns "Raid prep" with one note and brings Blair in as an editor;
    // Blair owns "Scouting" in the same game.
    [ash, blair] = await Promise.all([signedInUser(service, 'Ash'), signedInUser(service, 'Blair')]);
    shared.gameId = (
      await must(
        ash.sb.from('games').insert({ name: 'Keep Raid', is_custom: true, created_by: ash.id }).select('id').single(),
      )
    ).id;
    await must(ash.sb.from('user_games').insert({ game_id: shared.gameId }));
    shared.folderId = await newFolder(ash.sb, shared.gameId, 'Raid prep');
    shared.noteId = (
      await must(
        ash.sb
          .from('notes')
          .insert({ folder_id: shared.folderId, title: 'Boss route', created_by: ash.id })
          .select('id')
          .single(),
      )
    ).id;
    const token = await must<string>(ash.sb.rpc('create_invite', { fid: shared.folderId, invite_role: 'editor' }));
    await must(blair.sb.rpc('accept_invite', { token }));
    await must(blair.sb.from('user_games').insert({ game_id: shared.gameId }));
    await newFolder(blair.sb, shared.gameId, 'Scouting');

    binary = cloud.binary;
    app = await startApp({ binary });
    main = await app.mainPage();
    await signInThroughApp(main, blair.email, TEST_PASSWORD);
    await main.waitForURL((url) => url.pathname === '/app/');
    await main.getByRole('button', { name: 'Account' }).filter({ hasText: 'Blair' }).waitFor();
  }, 900_000);

  afterAll(async () => {
    await game?.stop();
    await app?.stop();
    await browser?.close();
    await service?.stop();
    await site?.close();
  });

  it('copies an invite link on the public site that opens its join page', async () => {
    await openFolder(main, 'Keep Raid', 'Scouting');
    await main.getByRole('button', { name: 'Settings for Scouting' }).click();
    await main.getByRole('tab', { name: 'Members & sharing' }).click();
    await main.getByRole('button', { name: 'Create link' }).click();
    const shown = await main.getByLabel('Invite link', { exact: true }).inputValue();
    await main.getByRole('button', { name: 'Copy', exact: true }).click();

    // What the app put on the desktop's clipboard.
    const copied = await waitFor('the link on the clipboard', async () => {
      const text = await run('xclip', ['-selection', 'clipboard', '-o'], app!.env).catch(() => '');
      return text.startsWith('http') ? text.trim() : undefined;
    });
    expect(copied).toBe(shown);
    const link = new URL(copied);
    expect(link.origin).toBe(site!.origin);
    expect(link.pathname).toBe('/app/join/');
    expect(link.hash.length).toBeGreaterThan(1);
    await main.keyboard.press('Escape');

    const visitor = await browser!.newContext();
    try {
      const page = await visitor.newPage();
      await page.goto(copied);
      await page.getByRole('heading', { name: 'You’ve been invited to a folder', exact: true }).waitFor();
      expect(new URL(page.url()).hash).toBe('');
    } finally {
      await visitor.close();
    }
  });

  it('shows in the overlay over the running game what the owner types in the note on the site', async () => {
    game = await startStandInGame(app!.env, 'keepraid', 'Keep Raid', { width: 900, height: 600 });
    expect(await invoke(main, 'set_binding', { gameId: shared.gameId, process: 'keepraid' })).toEqual({
      ok: true,
      value: null,
    });
    const status = () => invokeValue<OverlayStatus>(main, 'overlay_status');
    await waitFor('the game detected', async () =>
      (await status()).detected?.gameId === shared.gameId ? true : undefined,
    );
    await run('xdotool', ['windowactivate', '--sync', game.windowId], app!.env);
    await invokeValue(main, 'overlay_pin', { ...shared, tied: true });
    await waitFor('the overlay shown over the game', async () => {
      const overlay = await windowTitled(app!.env, 'Tavrel Overlay', basename(binary));
      const gameWindow = await describeWindow(app!.env, game!.windowId);
      return (await status()).visible && overlay.viewable && inside(overlay, gameWindow) ? true : undefined;
    });
    const overlay = await app!.overlayPage();
    await waitFor('the note in the overlay', async () =>
      (await titleOf(overlay).inputValue()) === 'Boss route' ? true : undefined,
    );

    const owner = await browser!.newContext();
    try {
      const page = await owner.newPage();
      await signInOnSite(page, site!.origin, { email: ash.email, password: TEST_PASSWORD });
      await page.waitForURL((url) => url.pathname === '/app/');
      await openFolder(page, 'Keep Raid', 'Raid prep');
      await page.locator('.ws-note-row').filter({ hasText: 'Boss route' }).click();
      await page.getByLabel('Note content').click();
      await page.keyboard.type('Kite the adds to the pillar');
      await waitFor(
        'the line in the overlay',
        async () => ((await editorOf(overlay).innerText()).includes('Kite the adds to the pillar') ? true : undefined),
        ARRIVAL_MS,
      );
      expect((await status()).visible).toBe(true);
    } finally {
      await owner.close();
    }
  }, 180_000);

  it('turns a demoted editor’s note read-only at once in the main window and the overlay', async () => {
    const overlay = await app!.overlayPage();
    await openFolder(main, 'Keep Raid', 'Raid prep');
    await main.locator('.ws-note-row').filter({ hasText: 'Boss route' }).click();
    await invokeValue(main, 'overlay_pin', { ...shared, tied: false });
    await waitFor('the note in the overlay', async () =>
      (await titleOf(overlay).inputValue()) === 'Boss route' ? true : undefined,
    );
    for (const page of [main, overlay]) {
      await expect.poll(() => titleOf(page).isEditable(), { timeout: ARRIVAL_MS }).toBe(true);
      expect(await editorOf(page).getAttribute('contenteditable')).toBe('true');
    }

    await must(
      ash.sb.from('folder_members').update({ role: 'viewer' }).eq('folder_id', shared.folderId).eq('user_id', blair.id),
    );
    for (const page of [main, overlay]) {
      await expect.poll(() => titleOf(page).isEditable(), { timeout: ARRIVAL_MS }).toBe(false);
      await expect.poll(() => editorOf(page).getAttribute('contenteditable')).toBe('false');
    }
    await main.getByText(/View only/).waitFor();
  });
});
