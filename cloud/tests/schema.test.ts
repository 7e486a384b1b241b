import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { hostedLimits } from '../local/auth/limits';
import { passwordGrant } from '../local/auth/accounts';
import { Outbox } from '../local/auth/outbox';
import { DEFAULT_AUTH_SETTINGS } from '../local/auth/settings';
import type { ServiceContext } from '../local/context';
import { asCaller, openPool } from '../local/db';
import { makeKeys } from '../local/keys';
import { asUser, createUser, startSchema, type SchemaHarness } from './schema-harness';
import { eventually } from './service-harness';

let db: SchemaHarness;
const users: Record<'owner' | 'admin' | 'editor' | 'viewer' | 'removed' | 'outsider', string> = {
  owner: '',
  admin: '',
  editor: '',
  viewer: '',
  removed: '',
  outsider: '',
};
let folderId = '';
let noteId = '';
/** An open invite of the folder, for the revoke cases. */
let inviteId = '';

async function invite(by: string, role: string, expires: string | null = null, uses: number | null = null) {
  const { rows } = await asUser(db.pool, by, 'select public.create_invite($1, $2, $3, $4) as token', [
    folderId,
    role,
    expires,
    uses,
  ]);
  return rows[0].token as string;
}

function accept(userId: string, token: string) {
  return asUser(db.pool, userId, 'select public.accept_invite($1) as folder', [token]);
}

async function errorCode(work: Promise<unknown>): Promise<string | null> {
  try {
    await work;
    return null;
  } catch (error) {
    return (error as { code?: string }).code ?? 'unknown';
  }
}

beforeAll(async () => {
  db = await startSchema();
  for (const name of Object.keys(users) as (keyof typeof users)[]) users[name] = await createUser(db.pool, name);
  const game = await db.pool.query("select id from public.games where slug = 'valorant'");
  const folder = await asUser(
    db.pool,
    users.owner,
    'insert into public.folders (game_id, owner_id, name) values ($1, $2, $3) returning id',
    [game.rows[0].id, users.owner, 'Raids'],
  );
  folderId = folder.rows[0].id;
  for (const role of ['admin', 'editor', 'viewer'] as const) await accept(users[role], await invite(users.owner, role));
  await accept(users.removed, await invite(users.owner, 'editor'));
  await asUser(db.pool, users.admin, 'delete from public.folder_members where folder_id = $1 and user_id = $2', [
    folderId,
    users.removed,
  ]);
  await invite(users.admin, 'editor');
  inviteId = (await db.pool.query('select id from public.folder_invites order by created_at desc limit 1')).rows[0].id;
  const note = await asUser(
    db.pool,
    users.owner,
    'insert into public.notes (folder_id, title, created_by) values ($1, $2, $3) returning id',
    [folderId, 'Boss order', users.owner],
  );
  noteId = note.rows[0].id;
  await asUser(
    db.pool,
    users.owner,
    "insert into public.note_updates (note_id, update, user_id) values ($1, '\\x0102', $2)",
    [noteId, users.owner],
  );
});

afterAll(async () => {
  await db?.stop();
});

/** Moves a note's update rows into the past, as if written `seconds` ago. */
async function age(nid: string, seconds: number): Promise<void> {
  await db.pool.query(
    'update public.note_updates set created_at = created_at - make_interval(secs => $2) where note_id = $1',
    [nid, seconds],
  );
}

describe('accounts and folders', () => {
  it('gives every new account a profile with its display name', async () => {
    const { rows } = await asUser(db.pool, users.viewer, 'select display_name from public.profiles where id = $1', [
      users.viewer,
    ]);
    expect(rows).toEqual([{ display_name: 'viewer' }]);
  });

  it('lists the owner as admin within the transaction that creates the folder', async () => {
    const game = await db.pool.query("select id from public.games where slug = 'dota-2'");
    const role = await asCaller(db.pool, { role: 'authenticated', sub: users.outsider }, async (client) => {
      const { rows } = await client.query(
        'insert into public.folders (game_id, owner_id, name) values ($1, $2, $3) returning id',
        [game.rows[0].id, users.outsider, 'Mine'],
      );
      const member = await client.query(
        'select role from public.folder_members where folder_id = $1 and user_id = $2',
        [rows[0].id, users.outsider],
      );
      await client.query('delete from public.folders where id = $1', [rows[0].id]);
      return member.rows[0]?.role;
    });
    expect(role).toBe('admin');
  });
});

describe('who can do what', () => {
  // [actor, statement, params, expected affected rows or error code]
  const cases: [keyof typeof users, string, string, () => unknown[], number | string][] = [
    ['outsider', 'reads the folder', 'select * from public.folders where id = $1', () => [folderId], 0],
    ['outsider', 'reads its notes', 'select * from public.notes where folder_id = $1', () => [folderId], 0],
    ['outsider', 'reads its members', 'select * from public.folder_members where folder_id = $1', () => [folderId], 0],
    ['outsider', 'reads note updates', 'select * from public.note_updates where note_id = $1', () => [noteId], 0],
    ['outsider', 'reads its invites', 'select id from public.folder_invites where folder_id = $1', () => [folderId], 0],
    [
      'outsider',
      'removes a member',
      'delete from public.folder_members where folder_id = $1 and user_id = $2',
      () => [folderId, users.viewer],
      0,
    ],
    ['viewer', 'reads the notes', 'select * from public.notes where folder_id = $1', () => [folderId], 1],
    ['viewer', 'reads the members', 'select * from public.folder_members where folder_id = $1', () => [folderId], 4],
    ['viewer', 'reads co-member profiles', 'select * from public.profiles where id = $1', () => [users.owner], 1],
    ['viewer', 'edits a note', "update public.notes set title = 'x' where id = $1", () => [noteId], 0],
    [
      'viewer',
      'creates a note',
      'insert into public.notes (folder_id, created_by) values ($1, $2)',
      () => [folderId, users.viewer],
      '42501',
    ],
    [
      'viewer',
      'appends a note update',
      "insert into public.note_updates (note_id, update, user_id) values ($1, '\\x01', $2)",
      () => [noteId, users.viewer],
      '42501',
    ],
    ['viewer', 'compacts a note', "select public.compact_note($1, '\\x01', 0)", () => [noteId], '42501'],
    ['viewer', 'reads invites', 'select id from public.folder_invites where folder_id = $1', () => [folderId], 0],
    ['editor', 'edits a note', "update public.notes set title = 'Boss order 2' where id = $1", () => [noteId], 1],
    [
      'editor',
      'creates a note',
      'insert into public.notes (folder_id, created_by) values ($1, $2)',
      () => [folderId, users.editor],
      1,
    ],
    [
      'editor',
      'creates a note for someone else',
      'insert into public.notes (folder_id, created_by) values ($1, $2)',
      () => [folderId, users.owner],
      '42501',
    ],
    [
      'editor',
      'appends a note update',
      "insert into public.note_updates (note_id, update, user_id) values ($1, '\\x03', $2)",
      () => [noteId, users.editor],
      1,
    ],
    ['editor', 'renames the folder', "update public.folders set name = 'Mine now' where id = $1", () => [folderId], 0],
    [
      'editor',
      'changes a role',
      "update public.folder_members set role = 'admin' where folder_id = $1 and user_id = $2",
      () => [folderId, users.viewer],
      0,
    ],
    ['editor', 'creates an invite', "select public.create_invite($1, 'admin', null, null)", () => [folderId], '42501'],
    [
      'editor',
      'writes the compacted state directly',
      "update public.notes set ydoc_state = '\\x01' where id = $1",
      () => [noteId],
      '42501',
    ],
    ['admin', 'renames the folder', "update public.folders set name = 'Raid night' where id = $1", () => [folderId], 1],
    [
      'admin',
      'hands the folder to someone else',
      'update public.folders set owner_id = $2 where id = $1',
      () => [folderId, users.admin],
      '42501',
    ],
    [
      'admin',
      'changes a role',
      "update public.folder_members set role = 'editor' where folder_id = $1 and user_id = $2",
      () => [folderId, users.viewer],
      1,
    ],
    [
      'admin',
      "changes the owner's role",
      "update public.folder_members set role = 'viewer' where folder_id = $1 and user_id = $2",
      () => [folderId, users.owner],
      0,
    ],
    [
      'admin',
      'removes the owner',
      'delete from public.folder_members where folder_id = $1 and user_id = $2',
      () => [folderId, users.owner],
      0,
    ],
    ['admin', 'creates an invite', "select public.create_invite($1, 'viewer', null, 3)", () => [folderId], 1],
    [
      'admin',
      'reads invite token hashes',
      'select token_hash from public.folder_invites where folder_id = $1',
      () => [folderId],
      '42501',
    ],
    [
      'owner',
      'leaves the own folder',
      'delete from public.folder_members where folder_id = $1 and user_id = $2',
      () => [folderId, users.owner],
      0,
    ],
  ];

  // Invite and member operations by role; the removed member left through an admin.
  const revoke = 'update public.folder_invites set revoked_at = now() where id = $1';
  const setRole = "update public.folder_members set role = 'admin' where folder_id = $1 and user_id = $2";
  const remove = 'delete from public.folder_members where folder_id = $1 and user_id = $2';
  const createInvite = "select public.create_invite($1, 'editor', null, null)";
  const createNote = 'insert into public.notes (folder_id, created_by) values ($1, $2)';
  const deleteNote = 'delete from public.notes where id = $1';
  cases.push(
    ['outsider', 'creates an invite', createInvite, () => [folderId], '42501'],
    ['outsider', 'revokes an invite', revoke, () => [inviteId], 0],
    ['outsider', 'makes itself admin', setRole, () => [folderId, users.outsider], 0],
    ['viewer', 'creates an invite', createInvite, () => [folderId], '42501'],
    ['viewer', 'revokes an invite', revoke, () => [inviteId], 0],
    ['viewer', 'makes itself admin', setRole, () => [folderId, users.viewer], 0],
    ['viewer', 'removes a member', remove, () => [folderId, users.editor], 0],
    ['editor', 'revokes an invite', revoke, () => [inviteId], 0],
    ['editor', 'reads invites', 'select id from public.folder_invites where folder_id = $1', () => [folderId], 0],
    ['editor', 'removes a member', remove, () => [folderId, users.viewer], 0],
    ['removed', 'reads the folder', 'select * from public.folders where id = $1', () => [folderId], 0],
    ['removed', 'reads its notes', 'select * from public.notes where folder_id = $1', () => [folderId], 0],
    ['removed', 'reads its members', 'select * from public.folder_members where folder_id = $1', () => [folderId], 0],
    ['removed', 'reads note updates', 'select * from public.note_updates where note_id = $1', () => [noteId], 0],
    ['removed', 'edits a note', "update public.notes set title = 'x' where id = $1", () => [noteId], 0],
    [
      'removed',
      'appends a note update',
      "insert into public.note_updates (note_id, update, user_id) values ($1, '\\x01', $2)",
      () => [noteId, users.removed],
      '42501',
    ],
    ['removed', 'creates an invite', createInvite, () => [folderId], '42501'],
    ['removed', 'makes itself admin', setRole, () => [folderId, users.removed], 0],
    ['outsider', 'edits a note', "update public.notes set title = 'x' where id = $1", () => [noteId], 0],
    ['outsider', 'creates a note', createNote, () => [folderId, users.outsider], '42501'],
    ['outsider', 'deletes a note', deleteNote, () => [noteId], 0],
    ['viewer', 'deletes a note', deleteNote, () => [noteId], 0],
    ['editor', 'deletes a note', deleteNote, () => [noteId], 0],
    ['removed', 'creates a note', createNote, () => [folderId, users.removed], '42501'],
    // The note the editor created above.
    [
      'admin',
      'deletes a note',
      'delete from public.notes where folder_id = $1 and created_by = $2',
      () => [folderId, users.editor],
      1,
    ],
    ['admin', 'reads an open invite', 'select id from public.folder_invites where id = $1', () => [inviteId], 1],
    ['admin', 'revokes an invite', revoke, () => [inviteId], 1],
  );

  it.each(cases)('%s %s', async (actor, _label, sql, params, expected) => {
    const outcome = await asUser(db.pool, users[actor], sql, params()).then(
      (result) => (result.command === 'SELECT' ? result.rows.length : result.rowCount),
      (error: { code?: string }) => error.code ?? 'unknown',
    );
    expect(outcome).toBe(expected);
  });

  it('keeps a game list and a profile private to their user', async () => {
    const game = await db.pool.query("select id from public.games where slug = 'rust'");
    await asUser(db.pool, users.editor, 'insert into public.user_games (user_id, game_id) values ($1, $2)', [
      users.editor,
      game.rows[0].id,
    ]);
    expect(
      (await asUser(db.pool, users.viewer, 'select * from public.user_games where user_id = $1', [users.editor])).rows,
    ).toEqual([]);
    expect(
      await errorCode(
        asUser(db.pool, users.viewer, 'insert into public.user_games (user_id, game_id) values ($1, $2)', [
          users.editor,
          game.rows[0].id,
        ]),
      ),
    ).toBe('42501');
    expect(
      (
        await asUser(db.pool, users.viewer, "update public.profiles set display_name = 'x' where id = $1", [
          users.editor,
        ])
      ).rowCount,
    ).toBe(0);
    expect(
      (await asUser(db.pool, users.outsider, 'select * from public.profiles where id = $1', [users.editor])).rows,
    ).toEqual([]);
  });
});

describe('invites', () => {
  it('adds the accepting user with the invite role and shows the folder in a peek', async () => {
    const newcomer = await createUser(db.pool, 'newcomer');
    const token = await invite(users.admin, 'editor', new Date(Date.now() + 86_400_000).toISOString(), 5);
    expect(token).toMatch(/^[0-9a-f]{48}$/);
    const peek = await asUser(db.pool, newcomer, 'select * from public.peek_invite($1)', [token]);
    expect(peek.rows).toEqual([{ folder_name: 'Raid night', game_name: 'Valorant', member_count: 4, role: 'editor' }]);
    const { rows } = await accept(newcomer, token.toUpperCase());
    expect(rows[0].folder).toBe(folderId);
    const member = await asUser(
      db.pool,
      newcomer,
      'select role from public.folder_members where folder_id = $1 and user_id = $2',
      [folderId, newcomer],
    );
    expect(member.rows).toEqual([{ role: 'editor' }]);
    const stored = await db.pool.query('select to_jsonb(i)::text as row from public.folder_invites i');
    expect(stored.rows.some((row) => row.row.includes(token))).toBe(false);
  });

  it.each([
    [
      'expired',
      async (token: string) => {
        await db.pool.query(
          "update public.folder_invites set expires_at = now() - interval '1 second' where token_hash = extensions.digest($1, 'sha256')",
          [token],
        );
      },
    ],
    [
      'used up',
      async (token: string) => {
        await accept(await createUser(db.pool, 'first'), token);
      },
    ],
    [
      'revoked',
      async () => {
        const updated = await asUser(
          db.pool,
          users.admin,
          `update public.folder_invites set revoked_at = now()
         where id = (select id from public.folder_invites order by created_at desc limit 1)`,
        );
        expect(updated.rowCount).toBe(1);
      },
    ],
  ])('refuses an invite that is %s', async (_label, spoil) => {
    const token = await invite(users.admin, 'admin', null, 1);
    await spoil(token);
    const late = await createUser(db.pool, 'late');
    expect((await asUser(db.pool, late, 'select * from public.peek_invite($1)', [token])).rows).toEqual([]);
    expect(await errorCode(accept(late, token))).toBe('P0002');
    expect((await db.pool.query('select 1 from public.folder_members where user_id = $1', [late])).rows).toEqual([]);
  });

  it('refuses invites with an unknown role or a past expiry', async () => {
    expect(await errorCode(invite(users.owner, 'owner'))).toBe('22023');
    expect(await errorCode(invite(users.owner, 'viewer', new Date(Date.now() - 1000).toISOString()))).toBe('22023');
  });
});

describe('hostile requests', () => {
  it.each([
    ['note_folder', () => noteId],
    ['folder_owner', () => folderId],
    ['shares_folder_with', () => users.owner],
    ['can_see_game', () => folderId],
  ])('gives no caller the policy helper %s', async (name, id) => {
    expect(await errorCode(asUser(db.pool, users.outsider, `select public.${name}($1)`, [id()]))).toBe('42883');
  });

  it("keeps another user's custom game hidden, whether or not its id exists", async () => {
    const { rows } = await asUser(
      db.pool,
      users.owner,
      "insert into public.games (name, is_custom, created_by) values ('Secret project', true, $1) returning id",
      [users.owner],
    );
    const addToList = (gameId: string) =>
      errorCode(
        asUser(db.pool, users.outsider, 'insert into public.user_games (user_id, game_id) values ($1, $2)', [
          users.outsider,
          gameId,
        ]),
      );
    expect(await addToList(rows[0].id)).toBe('42501');
    expect(await addToList(randomUUID())).toBe('42501');
    expect(
      (await asUser(db.pool, users.outsider, 'select name from public.games where id = $1', [rows[0].id])).rows,
    ).toEqual([]);
    expect(
      await addToList((await db.pool.query("select id from public.games where slug = 'valorant'")).rows[0].id),
    ).toBe(null);
  });

  it('records who changed a note, whatever the request claims', async () => {
    const inserted = await asUser(
      db.pool,
      users.editor,
      'insert into public.notes (folder_id, created_by, updated_by) values ($1, $2, $3) returning updated_by',
      [folderId, users.editor, users.owner],
    );
    expect(inserted.rows[0].updated_by).toBe(users.editor);
    const updated = await asUser(
      db.pool,
      users.editor,
      "update public.notes set title = 'Forged', updated_by = $2 where id = $1 returning updated_by",
      [noteId, users.admin],
    );
    expect(updated.rows[0].updated_by).toBe(users.editor);
  });

  // [label, statement, params, expected error code or null]
  const sizes: [string, string, () => unknown[], string | null][] = [
    [
      'a title of 200 characters',
      'update public.notes set title = $2 where id = $1',
      () => [noteId, 'a'.repeat(200)],
      null,
    ],
    [
      'a title of 201 characters',
      'update public.notes set title = $2 where id = $1',
      () => [noteId, 'a'.repeat(201)],
      '23514',
    ],
    [
      'a note icon of 33 characters',
      'update public.notes set icon = $2 where id = $1',
      () => [noteId, 'i'.repeat(33)],
      '23514',
    ],
    [
      'a folder colour of 33 characters',
      'update public.folders set color = $2 where id = $1',
      () => [folderId, 'c'.repeat(33)],
      '23514',
    ],
    [
      'a folder icon of 33 characters',
      'update public.folders set icon = $2 where id = $1',
      () => [folderId, 'i'.repeat(33)],
      '23514',
    ],
    [
      'an update of 512 KiB',
      'insert into public.note_updates (note_id, update, user_id) values ($1, $2, $3)',
      () => [noteId, Buffer.alloc(524288, 1), users.editor],
      null,
    ],
    [
      'an update of 512 KiB and one byte',
      'insert into public.note_updates (note_id, update, user_id) values ($1, $2, $3)',
      () => [noteId, Buffer.alloc(524289, 1), users.editor],
      '23514',
    ],
    [
      'a compacted state of 2 MiB and one byte',
      'select public.compact_note($1, $2, 0)',
      () => [noteId, Buffer.alloc(2097153, 1)],
      '23514',
    ],
  ];

  it.each(sizes)('stores %s from an editor: refusal %s', async (_label, sql, params, expected) => {
    const actor = sql.includes('folders') ? users.admin : users.editor;
    expect(await errorCode(asUser(db.pool, actor, sql, params()))).toBe(expected);
  });
});

describe('notes', () => {
  it('stores the compacted state and drops update rows up to upto', async () => {
    const ids: number[] = [];
    for (const byte of ['\\x10', '\\x11', '\\x12']) {
      const { rows } = await asUser(
        db.pool,
        users.editor,
        'insert into public.note_updates (note_id, update, user_id) values ($1, $2, $3) returning id',
        [noteId, byte, users.editor],
      );
      ids.push(rows[0].id);
    }
    expect([...ids].sort((a, b) => a - b)).toEqual(ids);
    await age(noteId, 120);
    await asUser(db.pool, users.editor, "select public.compact_note($1, '\\xcafe', $2)", [noteId, ids[1]]);
    const note = await asUser(
      db.pool,
      users.viewer,
      "select encode(ydoc_state, 'hex') as state from public.notes where id = $1",
      [noteId],
    );
    expect(note.rows[0].state).toBe('cafe');
    const left = await asUser(
      db.pool,
      users.viewer,
      'select id from public.note_updates where note_id = $1 order by id',
      [noteId],
    );
    expect(left.rows.map((row) => row.id)).toEqual([ids[2]]);
  });

  it('folds only rows older than a minute on its own clock and never moves the compaction point back', async () => {
    const note = await asUser(
      db.pool,
      users.owner,
      'insert into public.notes (folder_id, title, created_by) values ($1, $2, $3) returning id',
      [folderId, 'Loot table', users.owner],
    );
    const nid: string = note.rows[0].id;
    const append = async (byte: string) =>
      (
        await asUser(
          db.pool,
          users.editor,
          'insert into public.note_updates (note_id, update, user_id) values ($1, $2, $3) returning id',
          [nid, byte, users.editor],
        )
      ).rows[0].id as number;
    const compact = (state: string, upto: number) =>
      asUser(db.pool, users.editor, 'select public.compact_note($1, $2::bytea, $3)', [nid, state, upto]);
    const stored = async () =>
      (
        await db.pool.query(
          "select encode(ydoc_state, 'hex') as state, ydoc_upto::int as upto, " +
            '(select array_agg(id::int order by id) from public.note_updates where note_id = $1) as ids ' +
            'from public.notes where id = $1',
          [nid],
        )
      ).rows[0] as { state: string | null; upto: number; ids: number[] | null };

    const first = await append('\\x01');
    const second = await append('\\x02');
    // Fresh rows are kept, whatever the caller's clock said.
    await compact('\\xaa', second);
    expect(await stored()).toEqual({ state: null, upto: 0, ids: [first, second] });

    await age(nid, 120);
    const third = await append('\\x03');
    // A point past the aged rows folds only the aged ones.
    await compact('\\xbb', third);
    expect(await stored()).toEqual({ state: 'bb', upto: second, ids: [third] });
    // A compaction that committed late with an older point changes nothing.
    await compact('\\xcc', first);
    expect(await stored()).toEqual({ state: 'bb', upto: second, ids: [third] });
  });

  it('moves updated_at and version on every write and keeps created_at', async () => {
    expect(
      await errorCode(
        asUser(db.pool, users.editor, "update public.notes set created_at = '2000-01-01' where id = $1", [noteId]),
      ),
    ).toBe('42501');
    const read = async () =>
      (
        await asUser(db.pool, users.editor, 'select created_at, updated_at, version from public.notes where id = $1', [
          noteId,
        ])
      ).rows[0];
    const before = await read();
    const movedWithinTransaction = await asCaller(
      db.pool,
      { role: 'authenticated', sub: users.editor },
      async (client) => {
        const first = await client.query(
          "update public.notes set title = 'a' where id = $1 returning updated_at::text as at",
          [noteId],
        );
        const second = await client.query(
          "update public.notes set title = 'b' where id = $1 returning updated_at > $2::timestamptz as later",
          [noteId, first.rows[0].at],
        );
        return second.rows[0].later as boolean;
      },
    );
    expect(movedWithinTransaction).toBe(true);
    const after = await read();
    expect(after.updated_at.getTime()).toBeGreaterThan(before.updated_at.getTime());
    expect(after.version).toBe(before.version + 2);
    expect(after.created_at).toEqual(before.created_at);
    const folderBefore = (await db.pool.query('select updated_at from public.folders where id = $1', [folderId]))
      .rows[0].updated_at;
    await asUser(db.pool, users.admin, 'update public.folders set color = $2 where id = $1', [folderId, '#38bdf8']);
    const folderAfter = (await db.pool.query('select updated_at from public.folders where id = $1', [folderId])).rows[0]
      .updated_at;
    expect(folderAfter.getTime()).toBeGreaterThan(folderBefore.getTime());
  });

  it('stamps in commit order: a pull past a later stamp still gets a row committed after it', async () => {
    const insertNote = async (title: string) =>
      (
        await asUser(
          db.pool,
          users.editor,
          'insert into public.notes (folder_id, title, created_by) values ($1, $2, $3) returning id',
          [folderId, title, users.editor],
        )
      ).rows[0].id;
    const [early, late] = [await insertNote('early'), await insertNote('late')];
    const pull = async (after: string) =>
      (
        await asUser(
          db.pool,
          users.viewer,
          'select id, updated_at::text as at from public.notes where updated_at > $1::timestamptz order by updated_at',
          [after],
        )
      ).rows;
    let cursor = (await db.pool.query('select max(updated_at)::text as at from public.notes')).rows[0].at as string;
    const pulled: string[] = [];
    const pullOnce = async () => {
      const rows = await pull(cursor);
      pulled.push(...rows.map((row) => row.id));
      if (rows.length > 0) cursor = rows[rows.length - 1].at;
    };

    // Transaction one writes `early` and stays open; transaction two writes
    // `late` after it and asks to commit; a device pulls in between.
    let commitFirst = () => {};
    let firstWrote = () => {};
    const wrote = new Promise<void>((resolve) => (firstWrote = resolve));
    const first = asCaller(db.pool, { role: 'authenticated', sub: users.editor }, async (client) => {
      await client.query("update public.notes set title = 'early, edited' where id = $1", [early]);
      firstWrote();
      await new Promise<void>((resolve) => (commitFirst = resolve));
    });
    await wrote;
    let secondDone = false;
    const second = asUser(db.pool, users.editor, "update public.notes set title = 'late, edited' where id = $1", [
      late,
    ]).then(() => (secondDone = true));
    await eventually(async () => {
      const waiting = await db.pool.query(
        "select count(*)::int as n from pg_stat_activity where wait_event_type = 'Lock' and query like 'update public.notes%'",
      );
      return secondDone || waiting.rows[0].n > 0 ? true : undefined;
    });
    await pullOnce();
    commitFirst();
    await Promise.all([first, second]);
    await pullOnce();
    expect(pulled).toEqual([early, late]);

    // One statement writing several rows gives each its own stamp.
    const { rows } = await asUser(
      db.pool,
      users.editor,
      "update public.notes set icon = '📌' where id = any($1) returning updated_at::text as at",
      [[early, late, noteId]],
    );
    expect(new Set(rows.map((row) => row.at)).size).toBe(3);
  });
});

describe('second factor', () => {
  it('gives a session below aal2 nothing once the account has a verified factor', async () => {
    const claims = (aal: string) => ({ role: 'authenticated', sub: users.editor, aal });
    const notes = (aal: string) =>
      asCaller(db.pool, claims(aal), (client) => client.query('select id from public.notes where id = $1', [noteId]));
    expect((await notes('aal1')).rows).toEqual([{ id: noteId }]);
    await db.pool.query(
      "insert into auth.mfa_factors (id, user_id, status, secret) values (gen_random_uuid(), $1, 'verified', 'X')",
      [users.editor],
    );
    try {
      expect((await notes('aal1')).rows).toEqual([]);
      expect((await notes('aal2')).rows).toEqual([{ id: noteId }]);
      const token = await invite(users.owner, 'viewer');
      const peek = asCaller(db.pool, claims('aal1'), (client) =>
        client.query('select * from public.peek_invite($1)', [token]),
      );
      expect(await errorCode(peek)).toBe('42501');
      const compact = asCaller(db.pool, claims('aal1'), (client) =>
        client.query("select public.compact_note($1, '\\x01', 0)", [noteId]),
      );
      expect(await errorCode(compact)).toBe('42501');
    } finally {
      await db.pool.query('delete from auth.mfa_factors where user_id = $1', [users.editor]);
    }
  });
});

describe('password checks of the local accounts service', () => {
  it('hashes the password for an unknown address as it would for an account', async () => {
    // Function call counts show the work done, whatever the machine's load.
    await db.pool.query("alter database postgres set track_functions = 'all'");
    const pool = openPool(db.cluster, 1);
    const ctx = {
      pool,
      keys: makeKeys(),
      endpoint: 'http://127.0.0.1:9',
      outbox: new Outbox(null),
      env: {},
      auth: DEFAULT_AUTH_SETTINGS,
      limits: hostedLimits(),
    } as unknown as ServiceContext;
    const hashes = async () => {
      const { rows } = await db.pool.query(
        "select coalesce(sum(calls), 0)::int as calls from pg_stat_user_functions where funcname = 'crypt'",
      );
      return rows[0].calls as number;
    };
    const signIn = async (email: string) => {
      const answer = await passwordGrant(ctx, { email, password: 'some password 1' }).then(
        () => 'signed in',
        (error: Error) => error.message,
      );
      // The service's one connection reports its counts when it next goes idle.
      await pool.query('select pg_stat_force_next_flush()');
      return answer;
    };
    try {
      const before = await hashes();
      // The first attempt also makes the dummy hash.
      expect(await signIn('nobody-1@example.test')).toBe('Invalid login credentials');
      await eventually(async () => ((await hashes()) >= before + 2 ? true : undefined));
      expect(await signIn('nobody-2@example.test')).toBe('Invalid login credentials');
      const after = await eventually(async () => {
        const calls = await hashes();
        return calls > before + 2 ? calls : undefined;
      });
      expect(after).toBe(before + 3);
    } finally {
      await pool.end();
    }
  });
});
