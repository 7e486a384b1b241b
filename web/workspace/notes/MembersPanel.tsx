import { useCallback, useEffect, useRef, useState } from 'react';
import { cloudClient } from '../../data/cloudClient';
import { purgeFolder } from '../../data/folderOps';
import { friendlyError } from '../../data/friendlyError';
import type { LocalCache } from '../../data/localCache';
import type { FolderRecord, FolderRole } from '../../data/records';
import {
  createInvite,
  EXPIRY_CHOICES,
  inviteLink,
  readInvites,
  readMembers,
  removeMember,
  revokeInvite,
  ROLE_LABELS,
  ROLES,
  setMemberRole,
  USE_CHOICES,
  usableInvites,
  type InviteChoice,
  type InviteEntry,
  type MemberEntry,
} from '../../data/sharing';
import { siteOrigin } from '../../data/siteOrigin';
import { DangerBox } from './DangerBox';
import { currentSyncEngine } from '../../data/syncEngineSlot';

const COPIED_MS = 2000;

interface MembersPanelProps {
  db: LocalCache;
  folder: FolderRecord;
  userId: string;
  /** After the user left the folder and it was removed from this device. */
  onLeft: () => void;
}

/** Members, invite links and leaving, for a signed-in user. */
export function MembersPanel(props: MembersPanelProps) {
  const uploaded = props.folder.synced === 1;
  useEffect(() => {
    if (!uploaded) currentSyncEngine()?.request(0);
  }, [uploaded]);
  if (!uploaded) {
    return (
      <p className="ws-drawer-section muted">
        Uploading this folder to your account… Sharing becomes available once it has synced (make sure you’re online).
      </p>
    );
  }
  return <SharedFolderPanel {...props} />;
}

function SharedFolderPanel({ db, folder, userId, onLeft }: MembersPanelProps) {
  const client = cloudClient()!;
  const isAdmin = folder.role === 'admin';
  const [members, setMembers] = useState<MemberEntry[] | null>(null);
  const [invites, setInvites] = useState<InviteEntry[]>([]);
  const [error, setError] = useState<string | null>(null);

  const load = useCallback(async () => {
    try {
      setMembers(await readMembers(client, folder.id));
    } catch (failure) {
      setError(friendlyError(failure));
      return;
    }
    if (!isAdmin) return;
    setInvites(usableInvites(await readInvites(client, folder.id).catch(() => []), Date.now()));
  }, [client, folder.id, isAdmin]);

  useEffect(() => {
    void load();
  }, [load]);

  /** Runs one change; a failure shows its text and leaves the panel as it was, success reloads it. */
  const change = useCallback(
    async (work: () => Promise<void>): Promise<boolean> => {
      try {
        await work();
      } catch (failure) {
        setError(friendlyError(failure));
        return false;
      }
      setError(null);
      await load();
      return true;
    },
    [load],
  );

  return (
    <>
      {error ? (
        <p className="ws-drawer-section error-text" role="alert">
          {error}
        </p>
      ) : null}
      <MemberList
        members={members}
        ownerId={folder.ownerId}
        userId={userId}
        isAdmin={isAdmin}
        onRole={(member, role) => void change(() => setMemberRole(client, folder.id, member.userId, role))}
        onRemove={(member) => void change(() => removeMember(client, folder.id, member.userId))}
      />
      {isAdmin ? (
        <InviteBox
          onCreate={async (choice) => {
            let token: string | null = null;
            const made = await change(async () => {
              token = await createInvite(client, folder.id, choice, Date.now());
            });
            return made ? token : null;
          }}
          onStart={() => setError(null)}
        />
      ) : null}
      {isAdmin && invites.length > 0 ? (
        <ActiveLinks invites={invites} onRevoke={(id) => void change(() => revokeInvite(client, id, Date.now()))} />
      ) : null}
      {folder.ownerId !== userId ? (
        <DangerBox
          title="Leave folder"
          text="You’ll lose access to its notes until someone invites you again."
          ask="Leave folder…"
          confirm="Leave"
          onConfirm={() =>
            void change(async () => {
              await removeMember(client, folder.id, userId);
            }).then(async (left) => {
              if (!left) return;
              await purgeFolder(db, folder.id);
              onLeft();
            })
          }
        />
      ) : null}
    </>
  );
}

interface MemberListProps {
  members: MemberEntry[] | null;
  ownerId: string | null;
  userId: string;
  isAdmin: boolean;
  onRole: (member: MemberEntry, role: FolderRole) => void;
  onRemove: (member: MemberEntry) => void;
}

function MemberList({ members, ownerId, userId, isAdmin, onRole, onRemove }: MemberListProps) {
  return (
    <div className="ws-drawer-section">
      <div className="ws-label">Members</div>
      {members === null ? (
        <div className="ws-member-placeholder pulse" aria-label="Loading members" />
      ) : (
        <ul className="ws-members">
          {members.map((member) => (
            <li key={member.userId} className="ws-member">
              <span className="ws-member-initial" aria-hidden="true">
                {member.name.charAt(0).toUpperCase()}
              </span>
              <span className="ws-member-name">
                {member.name}
                {member.userId === userId ? ' (you)' : ''}
                {member.username ? <span className="muted"> @{member.username}</span> : null}
              </span>
              <MemberControls
                member={member}
                isOwner={member.userId === ownerId}
                canManage={isAdmin && member.userId !== userId}
                onRole={onRole}
                onRemove={onRemove}
              />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

interface MemberControlsProps {
  member: MemberEntry;
  isOwner: boolean;
  canManage: boolean;
  onRole: (member: MemberEntry, role: FolderRole) => void;
  onRemove: (member: MemberEntry) => void;
}

function MemberControls({ member, isOwner, canManage, onRole, onRemove }: MemberControlsProps) {
  if (isOwner) return <span className="ws-badge">Owner</span>;
  if (!canManage) return <span className="ws-member-role muted">{ROLE_LABELS[member.role]}</span>;
  return (
    <span className="ws-member-controls">
      <ChoiceSelect
        label={`Role for ${member.name}`}
        value={member.role}
        options={ROLES.map((role) => ({ label: ROLE_LABELS[role], value: role }))}
        onChange={(role) => onRole(member, role)}
      />
      <button
        type="button"
        className="btn btn-danger"
        aria-label={`Remove ${member.name}`}
        title="Remove from folder"
        onClick={() => onRemove(member)}
      >
        Remove
      </button>
    </span>
  );
}

interface InviteBoxProps {
  /** Creates the invite; resolves to its token, or null when it failed. */
  onCreate: (choice: InviteChoice) => Promise<string | null>;
  onStart: () => void;
}

function InviteBox({ onCreate, onStart }: InviteBoxProps) {
  const [choice, setChoice] = useState<InviteChoice>({ role: 'editor', expiryDays: 7, uses: 0 });
  const [busy, setBusy] = useState(false);
  const [link, setLink] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const create = async () => {
    onStart();
    setCopied(false);
    setBusy(true);
    const token = await onCreate(choice);
    setBusy(false);
    if (token) setLink(inviteLink(siteOrigin(), token));
  };

  const copy = (text: string) => {
    navigator.clipboard?.writeText(text).then(
      () => {
        setCopied(true);
        clearTimeout(copiedTimer.current);
        copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => undefined,
    );
  };

  return (
    <div className="ws-drawer-section ws-box">
      <div className="ws-box-title">Invite link</div>
      <p className="muted">Anyone with the link and a free account can join with the role you pick.</p>
      <div className="ws-invite-choices">
        <ChoiceSelect
          label="Role"
          value={choice.role}
          options={ROLES.map((role) => ({ label: ROLE_LABELS[role], value: role }))}
          onChange={(role) => setChoice({ ...choice, role })}
        />
        <ChoiceSelect
          label="Expires after"
          value={choice.expiryDays}
          options={EXPIRY_CHOICES.map((option) => ({ label: option.label, value: option.days }))}
          onChange={(expiryDays) => setChoice({ ...choice, expiryDays })}
        />
        <ChoiceSelect
          label="Uses"
          value={choice.uses}
          options={USE_CHOICES.map((option) => ({ label: option.label, value: option.uses }))}
          onChange={(uses) => setChoice({ ...choice, uses })}
        />
      </div>
      <button type="button" className="btn btn-primary" disabled={busy} onClick={() => void create()}>
        {busy ? 'Creating…' : 'Create link'}
      </button>
      {link ? (
        <>
          <div className="ws-invite-link">
            <input
              className="input"
              readOnly
              aria-label="Invite link"
              value={link}
              onFocus={(event) => event.currentTarget.select()}
            />
            <button type="button" className="btn" onClick={() => copy(link)}>
              {copied ? 'Copied' : 'Copy'}
            </button>
          </div>
          <p className="muted">
            Copy it now: for security the link can’t be shown again (you can always make a new one).
          </p>
        </>
      ) : null}
    </div>
  );
}

function ActiveLinks({ invites, onRevoke }: { invites: InviteEntry[]; onRevoke: (id: string) => void }) {
  return (
    <div className="ws-drawer-section">
      <div className="ws-label">Active links</div>
      <ul className="ws-invites">
        {invites.map((invite) => (
          <li key={invite.id} className="ws-invite">
            <span className="ws-badge">{ROLE_LABELS[invite.role]}</span>
            <span className="muted">
              {invite.useCount} used{invite.maxUses !== null ? ` of ${invite.maxUses}` : ''}
              {' · '}
              {invite.expiresAt ? `expires ${new Date(invite.expiresAt).toLocaleDateString()}` : 'no expiry'}
            </span>
            <button type="button" className="btn" onClick={() => onRevoke(invite.id)}>
              Revoke
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

interface ChoiceSelectProps<T extends string | number> {
  label: string;
  value: T;
  options: readonly { label: string; value: T }[];
  onChange: (value: T) => void;
}

/** A select over a fixed list of values, named by its accessible label. */
function ChoiceSelect<T extends string | number>({ label, value, options, onChange }: ChoiceSelectProps<T>) {
  return (
    <select
      className="input"
      aria-label={label}
      value={value}
      onChange={(event) => onChange(options[event.target.selectedIndex].value)}
    >
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}
