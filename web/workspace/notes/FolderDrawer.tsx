import { useState } from 'react';
import { useAuth } from '../../data/auth';
import { accountsConfigured } from '../../data/config';
import { deleteFolder, FOLDER_NAME_MAX, updateFolder } from '../../data/folderOps';
import { inHost } from '../../data/host';
import type { LocalCache } from '../../data/localCache';
import type { FolderRecord, GameRecord } from '../../data/records';
import { Modal } from '../frame/Modal';
import { FOLDER_ICONS, folderIcon } from './folderIcons';
import { GameDetectionPanel } from '../library/GameDetectionPanel';
import { useHostSettings } from '../../data/hostHooks';
import { DangerBox } from './DangerBox';
import { MembersPanel } from './MembersPanel';

export type DrawerTab = 'general' | 'members' | 'overlay';

const TABS: { id: DrawerTab; label: string }[] = [
  { id: 'general', label: 'General' },
  { id: 'members', label: 'Members & sharing' },
  { id: 'overlay', label: 'Overlay' },
];

interface FolderDrawerProps {
  db: LocalCache;
  folder: FolderRecord;
  game: GameRecord | undefined;
  tab: DrawerTab;
  onTab: (tab: DrawerTab) => void;
  onClose: () => void;
  /** After the folder was deleted or left from the drawer. */
  onGone: () => void;
}

/** A folder's settings, members and overlay help, sliding in from the right. */
export function FolderDrawer({ db, folder, game, tab, onTab, onClose, onGone }: FolderDrawerProps) {
  return (
    <Modal
      variant="drawer"
      title={`${folderIcon(folder.icon)} ${folder.name}`}
      subtitle={game ? `Folder in ${game.name}` : undefined}
      onClose={onClose}
    >
      <div className="ws-tabs" role="tablist" aria-label="Folder settings">
        {TABS.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            id={`folder-tab-${entry.id}`}
            aria-selected={tab === entry.id}
            aria-controls="folder-tab-panel"
            className={tab === entry.id ? 'ws-tab active' : 'ws-tab'}
            onClick={() => onTab(entry.id)}
          >
            {entry.label}
          </button>
        ))}
      </div>
      <div className="ws-tab-panel" role="tabpanel" id="folder-tab-panel" aria-labelledby={`folder-tab-${tab}`}>
        {tab === 'general' ? <GeneralTab db={db} folder={folder} onDeleted={onGone} /> : null}
        {tab === 'members' ? <MembersTab db={db} folder={folder} onLeft={onGone} /> : null}
        {tab === 'overlay' ? <OverlayTab game={game} /> : null}
      </div>
    </Modal>
  );
}

function GeneralTab({ db, folder, onDeleted }: { db: LocalCache; folder: FolderRecord; onDeleted: () => void }) {
  // Starts from the stored name each time the drawer opens.
  const [name, setName] = useState(folder.name);

  if (folder.role !== 'admin') {
    const editor = folder.role === 'editor';
    return (
      <div className="ws-drawer-section">
        <p>Shared with you as {editor ? 'Editor' : 'Viewer'}. Only folder admins can rename or delete it.</p>
        <p className="muted">
          {editor
            ? 'You can create and edit notes in this folder.'
            : 'You can read notes in this folder. Ask an admin for edit access.'}
        </p>
      </div>
    );
  }

  const saveName = () => {
    const trimmed = name.trim();
    if (trimmed && trimmed !== folder.name) void updateFolder(db, folder.id, { name: trimmed });
  };

  return (
    <>
      <div className="ws-drawer-section">
        <label className="ws-label" htmlFor="folder-name-field">
          Folder name
        </label>
        <input
          id="folder-name-field"
          className="input"
          value={name}
          maxLength={FOLDER_NAME_MAX}
          onChange={(event) => setName(event.target.value)}
          onBlur={saveName}
          onKeyDown={(event) => {
            if (event.key === 'Enter') event.currentTarget.blur();
          }}
        />
      </div>
      <div className="ws-drawer-section">
        <div className="ws-label" id="folder-icon-label">
          Icon
        </div>
        <div className="ws-icon-grid" role="group" aria-labelledby="folder-icon-label">
          {FOLDER_ICONS.map((icon) => (
            <button
              key={icon}
              type="button"
              className={folderIcon(folder.icon) === icon ? 'ws-icon-choice active' : 'ws-icon-choice'}
              aria-label={`Use ${icon} as icon`}
              aria-pressed={folderIcon(folder.icon) === icon}
              onClick={() => void updateFolder(db, folder.id, { icon })}
            >
              {icon}
            </button>
          ))}
        </div>
      </div>
      <DangerBox
        title="Delete folder"
        text="Deletes this folder and every note in it."
        ask="Delete folder…"
        confirm="Yes, delete everything"
        onConfirm={() => {
          void deleteFolder(db, folder.id);
          onDeleted();
        }}
      />
    </>
  );
}

function MembersTab({ db, folder, onLeft }: { db: LocalCache; folder: FolderRecord; onLeft: () => void }) {
  const auth = useAuth();
  const userId = auth.status === 'signed-in' ? auth.session?.user.id : undefined;
  return (
    <>
      {userId ? <MembersPanel db={db} folder={folder} userId={userId} onLeft={onLeft} /> : null}
      {!userId ? (
        <div className="ws-drawer-section ws-box">
          <div className="ws-box-title">Share this folder with your squad</div>
          <p className="muted">
            Team folders need a free account so changes can sync between players. Your existing notes come with you.
          </p>
          {accountsConfigured() ? (
            <a className="btn btn-primary" href="/auth/signup/">
              Create free account
            </a>
          ) : null}
        </div>
      ) : null}
      <div className="ws-drawer-section">
        <div className="ws-label">What each role can do</div>
        <dl className="ws-roles">
          <dt>Viewer</dt>
          <dd className="muted">Reads notes, ticks nothing. Good for spectators and recruits.</dd>
          <dt>Editor</dt>
          <dd className="muted">Creates and edits notes, checklists and counters.</dd>
          <dt>Admin</dt>
          <dd className="muted">Everything an editor can do, plus invites, roles and folder settings.</dd>
        </dl>
      </div>
    </>
  );
}

function OverlayTab({ game }: { game: GameRecord | undefined }) {
  const settings = useHostSettings();
  return (
    <>
      {inHost() && game ? (
        <>
          <GameDetectionPanel game={game} />
          <div className="ws-drawer-section ws-box">
            <div className="ws-box-title">Overlay</div>
            <p className="muted">
              <kbd>{settings?.toggleHotkey || 'Alt+N'}</kbd> shows or hides it.{' '}
              <kbd>{settings?.lockHotkey || 'Alt+L'}</kbd> locks it, so clicks pass through to the game. Size, position
              and opacity are remembered for {game.name}.
            </p>
            <a href={`/app/overlay/?g=${encodeURIComponent(game.id)}`}>Pin a note in the Overlay tab</a>
          </div>
        </>
      ) : (
        <div className="ws-drawer-section ws-box">
          <div className="ws-box-title">
            In-game overlay <span className="ws-badge">Desktop app</span>
          </div>
          <p className="muted">
            The desktop app detects when {game?.name ?? 'this game'} is running and pins this folder over it. Size,
            position and opacity are remembered per game.
          </p>
          <a href="/download/">Get the desktop app</a>
        </div>
      )}
      <div className="ws-drawer-section ws-tip">
        <strong>Tip:</strong> set your game to <strong>Borderless Windowed</strong>. Exclusive fullscreen hides overlay
        windows. The Tavrel overlay is a normal window, never injected into the game, so it’s safe with anti-cheat.
      </div>
    </>
  );
}
