import { useId, type ReactNode } from 'react';

/** One card of the settings page, headed by its icon and title. */
export function SettingsSection({ icon, title, children }: { icon: ReactNode; title: string; children: ReactNode }) {
  const id = useId();
  return (
    <section className="card settings-section" aria-labelledby={id}>
      <h2 className="settings-section-title" id={id}>
        <span className="settings-section-icon">{icon}</span>
        {title}
      </h2>
      {children}
    </section>
  );
}
